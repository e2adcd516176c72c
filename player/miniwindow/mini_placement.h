#pragma once
// Where the mini window stands when it is first shown, worked out apart from any window.
//
// The rectangle comes from "MINI_POS" ("xpos", "ypos", "width", "height"): its left and top,
// and its width raised to the face's minimum; without a saved position the bar takes the main
// window's place. The bar is as high as its face and is centred on that rectangle. In mini
// mode the bar may be the player's only window, so a saved rectangle that lies off every
// screen (a monitor gone, a smaller desktop) is brought back onto the primary one.

#include "common/profile.h"
#include "platform/gui/geometry.h"

#include <optional>
#include <span>

namespace velmora::miniwindow {

using platform::Rect;
using platform::Size;

inline constexpr std::string_view mini_position_section = "MINI_POS";

// The saved rectangle, when "MINI_POS" holds a position; the width is raised to `minimum`.
std::optional<Rect> saved_mini_rect(common::ProfileFile const& info, Size minimum);

// Where `previous` came from: the bar's own saved place, or the main window's.
enum class Previous { Saved, MainWindow };

// The bar's rectangle: `face` high, as wide as `previous` (at least `minimum`), centred on it.
// A saved place is kept while the bar can be reached on a screen; a bar over the main window
// is moved wholly onto the screen under its centre (or the primary one).
Rect first_mini_rect(Rect previous, Previous, Size minimum, Size face, std::span<Rect const> screens);

// True when enough of the rectangle lies on one screen to be seen and taken hold of: 48 by 16
// pixels of it, or all of it when it is smaller.
bool reachable_on_a_screen(Rect, std::span<Rect const> screens);

// The rectangle moved (not resized) as little as possible to lie within the screen.
Rect moved_onto(Rect, Rect screen);

} // namespace velmora::miniwindow
