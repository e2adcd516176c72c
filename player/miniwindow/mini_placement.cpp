/*
 * Works out the mini bar's rectangle, either from the position saved in the info file or from the
 * previous window, and keeps it reachable on a screen. Coordinates are clamped to a million and
 * sizes to 16384, so sums of a position and a size cannot overflow int. Saved bars stay where they
 * were if enough of them is on any screen. Otherwise, and for bars derived from the window, the
 * bar is moved fully onto a screen.
 */
#include "player/miniwindow/mini_placement.h"

#include <algorithm>

namespace velmora::miniwindow {
namespace {

// Positions from the file are kept far inside int: sums of them and of a width never overflow.
constexpr int farthest_position = 1'000'000;
// The upper bound of both width and height.
constexpr int widest_bar = 16'384;
// The overlap with one screen that counts as reachable: 48 by 16, or the whole bar when it is
// smaller.
constexpr Size reachable_part { 48, 16 };

int kept(int value)
{
    return std::clamp(value, -farthest_position, farthest_position);
}

} // namespace

// Both xpos and ypos must be present, or there is no saved rectangle. A saved width of 10 with a
// minimum of 200 becomes 200. A missing or non-positive height becomes minimum.height.
std::optional<Rect> saved_mini_rect(common::ProfileFile const& info, Size minimum)
{
    if (!info.find(mini_position_section, "xpos") || !info.find(mini_position_section, "ypos"))
        return std::nullopt;
    int const left = kept(info.read_int(mini_position_section, "xpos", 0));
    int const top = kept(info.read_int(mini_position_section, "ypos", 0));
    int const width = std::clamp(info.read_int(mini_position_section, "width", 0), minimum.width, widest_bar);
    // A missing height takes the bar's own: the bar then stays where it was.
    int height = info.read_int(mini_position_section, "height", 0);
    height = height > 0 ? std::min(height, widest_bar) : minimum.height;
    return Rect::from_size(left, top, width, height);
}

// The bar is centred on the previous rectangle, using the face height vertically. A previous
// window 100 wide with a minimum width of 300 gives width 300 and left = previous.left - 100. With
// no screens, the bar is returned unchanged.
Rect first_mini_rect(Rect previous, Previous from, Size minimum, Size face, std::span<Rect const> screens)
{
    int const width = std::clamp(previous.width(), minimum.width, widest_bar);
    int const left = kept(previous.left + (previous.width() - width) / 2);
    int const top = kept(previous.top + (previous.height() - face.height) / 2);
    Rect const bar = Rect::from_size(left, top, width, face.height);
    if (screens.empty())
        return bar;
    if (from == Previous::Saved)
        return reachable_on_a_screen(bar, screens) ? bar : moved_onto(bar, screens.front());
    // A bar derived from the window goes onto the screen under its centre, or onto the first
    // screen when the centre lies on none.
    int const centre_x = left + width / 2;
    int const centre_y = top + face.height / 2;
    auto const under = std::ranges::find_if(screens, [&](Rect screen) { return screen.contains(centre_x, centre_y); });
    return moved_onto(bar, under != screens.end() ? *under : screens.front());
}

// Requires a non-empty overlap with a single screen that meets both the width and the height
// threshold. Partial overlaps spread over two screens do not add up.
bool reachable_on_a_screen(Rect rect, std::span<Rect const> screens)
{
    int const wanted_width = std::min(rect.width(), reachable_part.width);
    int const wanted_height = std::min(rect.height(), reachable_part.height);
    return std::ranges::any_of(screens, [&](Rect screen) {
        Rect const seen = rect.intersected(screen);
        return !seen.is_empty() && seen.width() >= wanted_width && seen.height() >= wanted_height;
    });
}

// The upper bound is kept at least the lower bound, so std::clamp stays valid. A rect wider than
// the screen is pinned to its left edge: on a screen from 0 to 1920, width 2000 gives upper bound
// max(0, -80) = 0, so left is 0.
Rect moved_onto(Rect rect, Rect screen)
{
    int const left = std::clamp(rect.left, screen.left, std::max(screen.left, screen.right - rect.width()));
    int const top = std::clamp(rect.top, screen.top, std::max(screen.top, screen.bottom - rect.height()));
    return Rect::from_size(left, top, rect.width(), rect.height());
}

} // namespace velmora::miniwindow
