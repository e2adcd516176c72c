/*
 * Computes the window rectangles as plain geometry, without touching any window. screen_of picks
 * the screen that a rectangle overlaps most, and moved_onto slides a rectangle inside a screen.
 * tray_bar_rectangle and place_desk_lyric combine these helpers with off_every_screen. An empty
 * screen list turns off the screen checks, and the rectangles are then returned as computed.
 */
#include "player/lyricwindows/lyric_window_placement.h"

#include <algorithm>

namespace velmora::lyricwindows {
namespace {

// Matches the control's right-hand arrangement; any other mode is treated as left.
constexpr int arrange_right = 251;
constexpr int least_overlap = 2;

// The screen the rectangle overlaps most; the first one when it overlaps none.
Rect screen_of(Rect rect, std::span<Rect const> screens)
{
    if (screens.empty())
        return rect;
    Rect best = screens.front();
    // Starting below zero lets the first screen win when nothing overlaps; on equal areas the
    // earlier screen stays.
    long long best_area = -1;
    for (auto const& screen : screens) {
        Rect const common = rect.intersected(screen);
        long long const area = common.is_empty() ? 0 : static_cast<long long>(common.width()) * common.height();
        if (area > best_area) {
            best_area = area;
            best = screen;
        }
    }
    return best;
}

// Moved (not resized) so that it lies inside the screen as far as it fits.
Rect moved_onto(Rect rect, Rect screen)
{
    // The max() keeps a rectangle wider than the screen at the screen's left. On a screen from 0
    // to 1920, a 300-wide rectangle at 1800 moves to 1620.
    int const left = std::clamp(rect.left, screen.left, std::max(screen.left, screen.right - rect.width()));
    int const top = std::clamp(rect.top, screen.top, std::max(screen.top, screen.bottom - rect.height()));
    return Rect::from_size(left, top, rect.width(), rect.height());
}

} // namespace

bool off_screen(Rect rect, Rect screen)
{
    // Only the right edge needs 2 pixels inside the screen; the other edges count as off only when
    // fully outside.
    return rect.left >= screen.right || rect.right < screen.left + least_overlap || rect.top >= screen.bottom
        || rect.bottom <= screen.top;
}

bool off_every_screen(Rect rect, std::span<Rect const> screens)
{
    // all_of is true on an empty span, so with no screens every rectangle counts as off.
    return std::ranges::all_of(screens, [&](Rect screen) { return off_screen(rect, screen); });
}

Rect tray_bar_rectangle(
    SavedBar const& saved, Size current, Size minimum, Rect main_window, std::span<Rect const> screens)
{
    if (!saved.is_unset()) {
        Rect const kept = Rect::from_size(
            saved.left, saved.top, std::max(saved.width, minimum.width), std::max(saved.height, minimum.height));
        // With no screens this test always fails and the default placement is used.
        if (!off_every_screen(kept, screens))
            return kept;
    }
    Size const size { std::max(current.width, minimum.width), std::max(current.height, minimum.height) };
    Rect const beside = Rect::from_size(main_window.left, main_window.top - default_bar_rise, size.width, size.height);
    if (screens.empty() || !off_every_screen(beside, screens))
        return beside;
    return moved_onto(beside, screen_of(beside, screens));
}

int desk_lyric_pixel_height(int points, int dots_per_inch, int screen_height)
{
    // The minimums guard against zero or negative input: 12 points at 96 dpi gives 16 pixels,
    // capped at 180 on a screen 1080 high.
    long long const pixels = static_cast<long long>(std::max(points, 1)) * std::max(dots_per_inch, 1) / 72;
    return static_cast<int>(std::clamp<long long>(pixels, 1, std::max(screen_height / 6, 1)));
}

LyricPlacement place_desk_lyric(Rect bar, int mode, int pixel_height, int ydis, std::span<Rect const> screens)
{
    Rect const screen = screen_of(bar, screens);
    // For 16 pixels and ydis 10, the height is 2 × 16 + 10 + 4 = 46; a negative ydis counts as 0.
    int const height = 2 * pixel_height + std::max(ydis, 0) + derived_top_gap;
    // Room for the lyric above the bar: the bar comes down as far as needed (and the screen
    // allows).
    if (!screens.empty() && bar.top - height < screen.top) {
        // With the bar at top 20 on a screen whose top is 0, the bar moves down to 46, unless the
        // screen's bottom leaves less room for the bar.
        int const lowered = std::min(screen.top + height, std::max(screen.top, screen.bottom - bar.height()));
        bar = bar.translated(0, lowered - bar.top);
    }
    int const wanted = std::max(bar.width(), screen.width() * 2 / 3);
    // The room is measured from the bar's anchored edge to the far side of the screen.
    int const room = mode == arrange_right ? bar.right - screen.left : screen.right - bar.left;
    // The width never drops below the bar's width, even where the room is smaller.
    int const width = screens.empty() ? wanted : std::max(bar.width(), std::min(wanted, room));
    int const left = mode == arrange_right ? bar.right - width : bar.left;
    // The top is held to the screen's top when the bar could not come down far enough.
    int const top = std::max(bar.top - height, screens.empty() ? bar.top - height : screen.top);
    return { bar, Rect { left, top, left + width, bar.top } };
}

Point bar_below(Rect desk, int mode, Size bar)
{
    return { mode == arrange_right ? desk.right - bar.width : desk.left, desk.bottom };
}

} // namespace velmora::lyricwindows
