#pragma once
// Where the lyric windows go, as plain geometry over screen rectangles: the tray lyric bar from
// "TRAY_LYRIC_POS" (or beside the main window), the desktop lyric right above it (its left edge
// on the bar's left edge in mode 250, its right edge on the bar's right edge in mode 251), and
// the bar again below the desktop lyric when the pointer calls it back.
//
// Nothing is left off screen: a saved bar that lies off every screen is placed as if nothing
// were saved, and when the desktop lyric above it would reach past the top of its screen, both
// move down until it fits.

#include "platform/gui/geometry.h"

#include <span>

namespace velmora::lyricwindows {

using platform::Point;
using platform::Rect;
using platform::Size;

// "TRAY_LYRIC_POS" as read; all four 0 means nothing was saved.
struct SavedBar {
    int left { 0 };
    int top { 0 };
    int width { 0 };
    int height { 0 };
    bool is_unset() const { return left == 0 && top == 0 && width == 0 && height == 0; }
};

inline constexpr int default_bar_rise = 96; // a new bar stands this far above the main window
inline constexpr int derived_top_gap = 4;

// A rectangle lies off a screen when its left is past the screen's right, its right edge is
// less than 2 pixels into it, its top is below it or its bottom above it.
bool off_screen(Rect, Rect screen);
bool off_every_screen(Rect, std::span<Rect const> screens);

// The bar's rectangle: the saved one with its size raised to the minimum, or, when nothing is
// saved or the saved one is off every screen, the bar's own size with its left edge at the main
// window's and its top 96 pixels above it. That too is brought onto the screen when needed.
Rect tray_bar_rectangle(SavedBar const&, Size current, Size minimum, Rect main_window, std::span<Rect const> screens);

// The desktop lyric's letter height in pixels: points at the screen's dots per inch, held to a
// sixth of the screen's height so that two lines never take more than a third of it.
int desk_lyric_pixel_height(int points, int dots_per_inch, int screen_height);

struct LyricPlacement {
    Rect bar;
    Rect desk; // the desktop lyric's host
};

// The desktop lyric above the bar: bottom on the bar's top, top at bar top - 2 x letter height -
// ydis - 4, as wide as two thirds of the screen (at least the bar) where the screen leaves room
// on the side it opens to. mode: 250 or 251 (any other value counts as 250).
LyricPlacement place_desk_lyric(Rect bar, int mode, int pixel_height, int ydis, std::span<Rect const> screens);

// The bar right below the desktop lyric, at its left edge (250) or its right edge (251).
Point bar_below(Rect desk, int mode, Size bar);

} // namespace velmora::lyricwindows
