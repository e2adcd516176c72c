// The export of the update-check library, verprobe.so, called by the player at start.

#include "common/program_directory.h"
#include "updater/update_check.h"

#include <exception>

extern "C" [[gnu::visibility("default")]] int Verprobe(char const* command)
{
    if (!command)
        return 0;
    try {
        return velmora::updater::check_for_update(command, velmora::common::program_directory());
    } catch (std::exception const&) {
        return 0;
    }
}
