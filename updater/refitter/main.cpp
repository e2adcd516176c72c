// Refitter: the updater program the player starts when an update is due. It hands its command
// line to RunUpdater of the updater library beside it (Uplift.so) and exits with the result.
//
// When the library has just replaced itself (result 3), the program starts itself again with
// the same command line, so that the new library carries on with the update; a manifest whose
// updater version never stops being newer cannot make this loop more than a few times.

#include "platform/core/module.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr char const* round_variable = "VELMORA_REFITTER_ROUND";
constexpr int largest_round = 3;
constexpr int updater_replaced_itself = 3;

std::filesystem::path own_directory()
{
    std::error_code error;
    auto const executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : executable.parent_path();
}

// Desktop shortcuts and the player pass the command string as one argument; a shell may have
// split it at spaces ("plovite Auto Updater"), so the arguments are joined again.
std::string command_line(int argc, char** argv)
{
    std::string command;
    for (int index = 1; index < argc; ++index) {
        if (index > 1)
            command += ' ';
        command += argv[index];
    }
    return command;
}

int run_updater(std::string const& command)
{
    auto const library = own_directory() / velmora::platform::module_file_name("Uplift.dll");
    auto module = velmora::platform::Module::load(library);
    if (!module) {
        std::fprintf(stderr, "Refitter: %s\n", module.error().c_str());
        return 0;
    }
    auto* run = module->function<int(char const*)>("RunUpdater");
    if (!run) {
        std::fprintf(stderr, "Refitter: %s has no RunUpdater\n", library.c_str());
        return 0;
    }
    return run(command.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    int const result = run_updater(command_line(argc, argv));
    if (result != updater_replaced_itself)
        return result;
    char const* round_text = std::getenv(round_variable);
    int const round = round_text ? std::atoi(round_text) : 0;
    if (round >= largest_round)
        return result;
    std::string const next = std::to_string(round + 1);
    setenv(round_variable, next.c_str(), 1);
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    execv("/proc/self/exe", arguments.data());
    std::perror("Refitter: cannot start again");
    return result;
}
