#pragma once
// Which sections each skinned window reads from its window-section file, in reading order, and
// the controls a complete skin gives it.

#include <span>
#include <string_view>

namespace velmora::skin {

// The sections of a window ("MAIN", "MAIN_MINI" ...). Windows the player does not draw itself
// (the panels) get every section a skin may hold.
std::span<std::string_view const> sections_of(std::string_view window);

// The controls the player looks up in a window; empty for windows drawn by the panels.
std::span<std::string_view const> expected_controls(std::string_view window);

// How many images a control needs to show every state the player gives it (0: no rule).
int expected_image_count(std::string_view window, std::string_view control);

} // namespace velmora::skin
