#pragma once
// A second start of the player: it never makes a window. It hands its file (if any) to the
// running player over the single-instance channel, restores a player hidden in the tray or
// brings a shown one to the front, and ends.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace velmora::app {

// How long a second start waits for a first one that is still starting to listen.
inline constexpr std::chrono::milliseconds first_instance_patience { 5000 };

// The file or address named on the command line, as the running player must see it: a file
// becomes an absolute path. None for "Update Complete" and options.
std::optional<std::string> command_line_file(std::vector<std::string> const& arguments);

// Speaks to the running player; 0 when it was reached, 1 when no player listens.
int run_second_instance(std::vector<std::string> const& arguments);

} // namespace velmora::app
