#pragma once
// "velmora --help" and "velmora --version": answered at once, before the player looks for a
// running instance, so that an option is never handed to it as a file to open.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace velmora::app {

// The exit code when the arguments are one of these options (the text went to `out`); nothing
// when the player should start.
std::optional<int> answer_informational_option(std::vector<std::string> const& arguments, std::FILE* out);

} // namespace velmora::app
