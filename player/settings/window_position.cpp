/*
 * Reads a window's rectangle from its Info.ini section and writes it back. A missing width or
 * height falls back to the caller's default. A stored position is used only when both "xpos" and
 * "ypos" are present and the window still reaches the screen; otherwise placed computes one from
 * the anchor window or the screen size. The arithmetic runs in 64 bits and is clamped to int only
 * in the final rectangle.
 */
#include "player/settings/window_position.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace velmora::settings {

namespace {

// Positions are worked out in 64 bits: the file may hold any int, and a sum of two must not
// overflow.
struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

int to_int(std::int64_t value)
{
    // Values beyond the int range become INT_MIN or INT_MAX.
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

Point placed(int width, int height, std::optional<Anchor> const& anchor, int placement_type, Desktop const& desktop)
{
    // The anchor is looked up only when one is given. Without an anchor, or when no window matches
    // it, placement falls back to the screen.
    std::optional<Rectangle> const around
        = anchor ? desktop.window_rectangle(anchor->class_name, anchor->caption) : std::nullopt;
    if (around) {
        std::int64_t const left = around->left;
        std::int64_t const top = around->top;
        switch (placement_type) {
        case static_cast<int>(Placement::LeftOf):
            // The window's right edge touches the anchor's left edge. An anchor at x 100 and a
            // window 300 wide give x -200.
            return { left - width, top };
        case static_cast<int>(Placement::RightOf):
            return { left + around->width, top };
        case static_cast<int>(Placement::Above):
            return { left, top - height };
        case static_cast<int>(Placement::Below):
        case static_cast<int>(Placement::BelowToo):
            return { left, top + around->height };
        default:
            // Any type number other than 0 to 4 gives (0, 0).
            return { 0, 0 };
        }
    }
    ScreenSize const screen = desktop.screen_size();
    // On a 1920 by 1080 screen, a 400 by 200 window goes to x 960 - 400 = 560 and y 270 - 100 =
    // 170.
    return { std::int64_t { screen.width } / 2 - width, std::int64_t { screen.height } / 4 - height / 2 };
}

// Off the screen: left edge past its right side, right edge left of x = 2, top edge below its
// bottom, or bottom edge above it.
bool is_off_screen(Point at, int width, int height, ScreenSize screen)
{
    // A window 300 wide at x -300 ends at 0, which is below 2, so it counts as off the screen.
    return at.x > screen.width || at.x + width < 2 || at.y > screen.height || at.y + height < 0;
}

} // namespace

WindowPosition read_window_position(common::ProfileFile const& info, std::string_view section, int default_width,
    int default_height, std::optional<Anchor> const& anchor, int placement_type, Desktop const& desktop)
{
    // Presence is checked with find, so a stored width of 0 counts as found and is used as 0.
    bool const has_width = info.find(section, "width").has_value();
    bool const has_height = info.find(section, "height").has_value();
    int const width = has_width ? info.read_int(section, "width", 0) : default_width;
    int const height = has_height ? info.read_int(section, "height", 0) : default_height;

    Point at;
    // Both coordinates are needed. With only one of them, the window is placed as if none were
    // saved.
    bool const saved = info.find(section, "xpos") && info.find(section, "ypos");
    if (saved)
        at = { info.read_int(section, "xpos", 0), info.read_int(section, "ypos", 0) };
    else
        at = placed(width, height, anchor, placement_type, desktop);
    // Only saved positions are tested; a position computed by placed is used even when it lies off
    // the screen.
    if (saved && is_off_screen(at, width, height, desktop.screen_size()))
        at = placed(width, height, anchor, placement_type, desktop);

    // size_found needs both keys; the width and height themselves still use whichever were
    // present.
    return WindowPosition { Rectangle { to_int(at.x), to_int(at.y), width, height }, has_width && has_height };
}

void write_window_position(common::ProfileFile& info, std::string_view section, Rectangle const& rectangle)
{
    info.write_int(section, "xpos", rectangle.left);
    info.write_int(section, "ypos", rectangle.top);
    info.write_int(section, "width", rectangle.width);
    info.write_int(section, "height", rectangle.height);
}

} // namespace velmora::settings
