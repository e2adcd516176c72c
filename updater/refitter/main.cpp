// Refitter: the updater program the player starts when an update is due. It hands its command
// line to RunUpdater of the updater library beside it (Uplift.so) and exits with the result.
//
// When the library has just replaced itself (result 3), the program starts itself again with
// the same command line, so that the new library carries on with the update; a manifest whose
// updater version never stops being newer (or names a library that cannot be downloaded)
// cannot make this loop more than a few times, and when the rounds are spent the main program
// is started again through RunExecute, so that an update never leaves the player down.

#include "common/update_command.h"
#include "platform/core/module.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr char const* round_variable = "VELMORA_REFITTER_ROUND";
constexpr int largest_round = 3;
constexpr int updater_replaced_itself = 3;
constexpr int run_execute_key = -2222;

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

// The updater library beside the program and one of its exports; null (with a line on
// standard error) when either is missing.
template<typename Function> Function* updater_export(std::optional<velmora::platform::Module>& module, char const* name)
{
    if (!module) {
        auto const library = own_directory() / velmora::platform::module_file_name("Uplift.dll");
        auto loaded = velmora::platform::Module::load(library);
        if (!loaded) {
            std::fprintf(stderr, "Refitter: %s\n", loaded.error().c_str());
            return nullptr;
        }
        module.emplace(std::move(*loaded));
    }
    auto* function = module->function<Function>(name);
    if (!function)
        std::fprintf(stderr, "Refitter: the updater library has no %s\n", name);
    return function;
}

// Starts the main program named in the installation's local version file, without a check.
void start_main_program(std::optional<velmora::platform::Module>& module, std::string const& command)
{
    auto* run_execute = updater_export<int(int, char const*)>(module, "RunExecute");
    if (!run_execute)
        return;
    auto const parsed = velmora::common::parse_updater_command(command);
    std::string const version_file = parsed ? parsed->version_file_name + "##" : std::string();
    run_execute(run_execute_key, version_file.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::string const command = command_line(argc, argv);
    std::optional<velmora::platform::Module> module;
    auto* run_updater = updater_export<int(char const*)>(module, "RunUpdater");
    if (!run_updater)
        return 0;
    int const result = run_updater(command.c_str());
    if (result != updater_replaced_itself)
        return result;
    char const* round_text = std::getenv(round_variable);
    int const round = round_text ? std::atoi(round_text) : 0;
    if (round < largest_round) {
        std::string const next = std::to_string(round + 1);
        setenv(round_variable, next.c_str(), 1);
        std::vector<char*> arguments(argv, argv + argc);
        arguments.push_back(nullptr);
        execv("/proc/self/exe", arguments.data());
        std::perror("Refitter: cannot start again");
    }
    start_main_program(module, command);
    return result;
}
