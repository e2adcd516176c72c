#pragma once
// Points and rectangles in window client coordinates, as the skinned windows use them: a
// rectangle holds left <= x < right and top <= y < bottom.

#include <algorithm>

namespace velmora::platform {

struct Point {
    int x { 0 };
    int y { 0 };
    friend bool operator==(Point, Point) = default;
};

struct Size {
    int width { 0 };
    int height { 0 };
    friend bool operator==(Size, Size) = default;
};

struct Rect {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };

    static constexpr Rect from_size(int x, int y, int width, int height) { return { x, y, x + width, y + height }; }

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool is_empty() const { return right <= left || bottom <= top; }
    constexpr bool contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
    constexpr Point top_left() const { return { left, top }; }
    constexpr Rect translated(int dx, int dy) const { return { left + dx, top + dy, right + dx, bottom + dy }; }
    constexpr Rect intersected(Rect other) const
    {
        return { std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom) };
    }

    friend bool operator==(Rect, Rect) = default;
};

} // namespace velmora::platform
