// velmora: the player. "velmora [file or stream address]"; a second start hands the file to
// the running player.

#include "player/app/application.h"

#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: allocations the desktop libraries keep for the life of the process.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\nleak:libX11\nleak:libxcb\nleak:libQt6\nleak:libasound\n";
}
#endif

int main(int argc, char** argv)
{
    return velmora::app::run_player(std::vector<std::string>(argv + 1, argv + argc));
}
