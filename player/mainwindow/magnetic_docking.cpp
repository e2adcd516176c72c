/*
 * Provides the geometry for moving docked windows together. Spans are tested for overlap by
 * sampling points rather than by comparing their ends. Windows count as docked when they share an
 * edge exactly, and docking_group collects every visible window reachable through such edges.
 * snapped_offset then adjusts a requested drag offset toward the nearby corners or edges of the
 * targets. The functions keep no state and take rectangles in screen coordinates.
 */
#include "player/mainwindow/magnetic_docking.h"

#include <cstdlib>

namespace velmora::mainwindow {

namespace {

// Whether a sample point of [first_begin, first_end] lies inside [second_begin, second_end].
bool samples_inside(int first_begin, int first_end, int second_begin, int second_end)
{
    auto inside = [&](int point) { return second_begin <= point && point <= second_end; };
    // For the span 0..100 against 30..35, the samples are 0, 100, 50, 25, 75 and then 20 to 80 in
    // steps of 20; none falls in 30..35. spans_overlap still reports overlap, because the reverse
    // test samples 30, which lies in 0..100.
    int const length = first_end - first_begin;
    if (inside(first_begin) || inside(first_end) || inside(first_begin + length / 2) || inside(first_begin + length / 4)
        || inside(first_end - length / 4))
        return true;
    // A span shorter than 20 pixels, or one with its end before its begin, gets no stepped
    // samples.
    for (int step = 1; step <= length / 20; ++step)
        if (inside(first_begin + 20 * step) || inside(first_end - 20 * step))
            return true;
    return false;
}

bool spans_overlap(int a_begin, int a_end, int b_begin, int b_end)
{
    return samples_inside(a_begin, a_end, b_begin, b_end) || samples_inside(b_begin, b_end, a_begin, a_end);
}

bool near(int a, int b)
{
    // The limit is inclusive: 14 pixels apart snaps, 15 does not.
    return std::abs(a - b) <= snap_distance;
}

std::array<Point, 4> corners(Rect r)
{
    return { Point { r.left, r.top }, Point { r.right, r.top }, Point { r.left, r.bottom },
        Point { r.right, r.bottom } };
}

} // namespace

bool overlaps_vertically(Rect a, Rect b)
{
    return spans_overlap(a.top, a.bottom, b.top, b.bottom);
}

bool overlaps_horizontally(Rect a, Rect b)
{
    return spans_overlap(a.left, a.right, b.left, b.right);
}

bool docked(Rect a, Rect b)
{
    // The shared edge must match exactly; a window one pixel off is not docked.
    return (overlaps_vertically(a, b) && (a.left == b.right || a.right == b.left))
        || (overlaps_horizontally(a, b) && (a.top == b.bottom || a.bottom == b.top));
}

std::vector<std::size_t> docking_group(
    std::span<Rect const> windows, std::vector<bool> const& visible, std::size_t leader)
{
    // group is also the queue of a breadth-first walk, and taken keeps each index from being added
    // twice. The leader is in the group even when it is not visible. visible needs an entry for
    // every window.
    std::vector<std::size_t> group { leader };
    std::vector<bool> taken(windows.size(), false);
    taken[leader] = true;
    for (std::size_t next = 0; next < group.size(); ++next) {
        for (std::size_t candidate = 0; candidate < windows.size(); ++candidate) {
            if (taken[candidate] || !visible[candidate] || !docked(windows[group[next]], windows[candidate]))
                continue;
            taken[candidate] = true;
            group.push_back(candidate);
        }
    }
    return group;
}

std::array<Rect, 4> screen_edges(platform::Size screen)
{
    return { Rect { -30000, 0, 0, screen.height }, Rect { 0, -30000, screen.width, 0 },
        Rect { screen.width, 0, 30000, screen.height }, Rect { 0, screen.height, screen.width, 30000 } };
}

Point snapped_offset(std::span<Rect const> members, std::span<Rect const> targets, Point offset)
{
    // The first corner pair found wins, searched member by member, then target by target. A corner
    // at (105, 203) near a target corner at (100, 200) changes the offset by (-5, -3) on both
    // axes.
    for (Rect member : members) {
        Rect const moved = member.translated(offset.x, offset.y);
        for (Rect target : targets)
            for (Point corner : corners(moved))
                for (Point target_corner : corners(target))
                    if (near(corner.x, target_corner.x) && near(corner.y, target_corner.y))
                        return { offset.x + target_corner.x - corner.x, offset.y + target_corner.y - corner.y };
    }
    Point result = offset;
    bool snapped_x = false;
    bool snapped_y = false;
    // Without a corner match, x and y each snap at most once. moved is rebuilt from result, so a
    // snap already made on one axis changes the overlap tests for later pairs.
    for (Rect member : members) {
        for (Rect target : targets) {
            Rect const moved = member.translated(result.x, result.y);
            if (!snapped_x && overlaps_vertically(moved, target)) {
                // A left edge meeting a target's right edge is tried before a right edge meeting a
                // target's left edge.
                if (near(moved.left, target.right)) {
                    result.x += target.right - moved.left;
                    snapped_x = true;
                } else if (near(moved.right, target.left)) {
                    result.x += target.left - moved.right;
                    snapped_x = true;
                }
            }
            if (!snapped_y && overlaps_horizontally(moved, target)) {
                if (near(moved.top, target.bottom)) {
                    result.y += target.bottom - moved.top;
                    snapped_y = true;
                } else if (near(moved.bottom, target.top)) {
                    result.y += target.top - moved.bottom;
                    snapped_y = true;
                }
            }
        }
    }
    return result;
}

} // namespace velmora::mainwindow
