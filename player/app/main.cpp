// velmora: the player. "velmora [file or stream address]"; a second start hands the file to
// the running player. "velmora --associate" makes it the default player of its audio types.

#include "common/program_directory.h"
#include "player/app/application.h"
#include "player/app/file_associations.h"
#include "player/app/informational_options.h"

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
    std::vector<std::string> const arguments(argv + 1, argv + argc);
    if (auto const answered = velmora::app::answer_informational_option(arguments, stdout))
        return *answered;
    if (arguments.size() == 1 && arguments[0] == "--associate")
        return velmora::app::associate_from_command_line(velmora::common::program_directory());
    return velmora::app::run_player(arguments);
}
