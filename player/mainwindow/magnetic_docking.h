#pragma once
// Magnetic docking of the player's windows: windows whose edges touch move together when the
// main window is dragged, and the moving group snaps to other windows and to the screen's
// edges within 14 pixels. Plain geometry in screen coordinates; the main window applies it.

#include "platform/gui/geometry.h"

#include <array>
#include <span>
#include <vector>

namespace velmora::mainwindow {

using platform::Point;
using platform::Rect;

inline constexpr int snap_distance = 14;

// True when a sample point of one rectangle's vertical span (top, bottom, middle, a quarter in
// from each end, and every 20 pixels in from both ends) lies inside the other's span, either
// way round. Horizontal overlap is the same along x.
bool overlaps_vertically(Rect a, Rect b);
bool overlaps_horizontally(Rect a, Rect b);

// Side by side with an edge in common, or one above the other with an edge in common.
bool docked(Rect a, Rect b);

// The windows that move with windows[leader]: those docked to it, then those docked to a
// member, among the visible ones. Indices into windows, the leader first.
std::vector<std::size_t> docking_group(
    std::span<Rect const> windows, std::vector<bool> const& visible, std::size_t leader);

// Four rectangles lying just outside the screen, so windows snap to its edges as to windows.
std::array<Rect, 4> screen_edges(platform::Size screen);

// The offset the group really moves by when asked to move by `offset` from where its members
// started: a member's corner within the snap distance of a target's corner snaps both ways;
// otherwise edges within the snap distance meet along x (for rectangles that overlap
// vertically) and along y (horizontally).
Point snapped_offset(std::span<Rect const> members, std::span<Rect const> targets, Point offset);

} // namespace velmora::mainwindow
