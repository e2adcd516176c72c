#pragma once
// The player's process life: the first start claims the named mutex "Velmora Player Mutex"
// and runs the player; any later start is a second instance that hands its file over and
// ends. The first start runs the update hand-off before any window, reads the settings,
// makes the windows, runs its message loop and shuts down in order.

#include <string>
#include <vector>

namespace velmora::app {

inline constexpr char const* player_mutex_name = "Velmora Player Mutex";

// The whole process; the exit code.
int run_player(std::vector<std::string> const& arguments);

} // namespace velmora::app
