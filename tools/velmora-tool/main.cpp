// velmora-tool: the command-line companion of the player.
//
// This executable links nothing of Velmora's: it reads the command index the build wrote and
// loads only the module of the command it runs, so "decode" never pays for the Qt, TagLib or
// HTTP libraries that other commands need (tools/velmora-tool/loader/).

#include "tools/velmora-tool/loader/command_index.h"
#include "tools/velmora-tool/loader/command_module.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

namespace velmora::tool {
namespace {

// The command modules live beside the executable itself, whichever installation
// VELMORA_PROGRAM_DIR points the commands at.
std::filesystem::path command_directory()
{
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path(".") : executable.parent_path()) / command_directory_name;
}

int print_help(std::FILE* out)
{
    std::fprintf(out,
        "usage: velmora-tool COMMAND [ARGUMENTS...]\n"
        "       velmora-tool --help | --version\n\n"
        "The command-line companion of Velmora, the synchronized-lyrics music player.\n\n"
        "Commands:\n");
    auto index = read_command_index(command_directory() / command_index_name);
    if (!index) {
        std::fprintf(stderr, "velmora-tool: %s\n", index.error().c_str());
        return 1;
    }
    std::ranges::sort(*index, {}, &IndexEntry::name);
    for (auto const& entry : *index)
        std::fprintf(out, "  %-40s %s\n", entry.usage.c_str(), entry.summary.c_str());
    if (index->empty())
        std::fprintf(out, "  (none yet)\n");
    return 0;
}

int run_command(std::string_view name, std::span<char const* const> arguments)
{
    auto directory = command_directory();
    auto index = read_command_index(directory / command_index_name);
    if (!index) {
        std::fprintf(stderr, "velmora-tool: %s\n", index.error().c_str());
        return 1;
    }
    auto entry = std::ranges::find(*index, name, &IndexEntry::name);
    if (entry == index->end()) {
        std::fprintf(stderr, "velmora-tool: unknown command \"%.*s\" (see --help)\n", static_cast<int>(name.size()),
            name.data());
        return 2;
    }
    auto commands = load_command_module(directory / entry->module);
    if (!commands) {
        std::fprintf(stderr, "velmora-tool: %s\n", commands.error().c_str());
        return 1;
    }
    auto command = std::ranges::find(*commands, name, &Command::name);
    if (command == commands->end()) {
        std::fprintf(stderr,
            "velmora-tool: %s no longer holds the command \"%.*s\"; the command index is out of date\n",
            entry->module.c_str(), static_cast<int>(name.size()), name.data());
        return 1;
    }
    return command->run(arguments);
}

} // namespace
} // namespace velmora::tool

int main(int argc, char** argv)
{
    using namespace velmora::tool;
    if (argc < 2) {
        print_help(stderr);
        return 2;
    }
    std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help")
        return print_help(stdout);
    if (name == "--version") {
        std::printf("velmora-tool %s\n", VELMORA_VERSION);
        return 0;
    }
    return run_command(name, std::span<char const* const>(argv + 2, static_cast<std::size_t>(argc - 2)));
}
