// velmora-tool: the command-line companion of the player.

#include "tools/velmora-tool/command.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

namespace velmora::tool {
namespace {

std::vector<Command>& commands()
{
    static std::vector<Command> registered;
    return registered;
}

void print_help(std::FILE* out)
{
    std::fprintf(out,
        "usage: velmora-tool COMMAND [ARGUMENTS...]\n"
        "       velmora-tool --help | --version\n\n"
        "The command-line companion of Velmora, the synchronized-lyrics music player.\n\n"
        "Commands:\n");
    auto sorted = commands();
    std::ranges::sort(sorted, {}, &Command::name);
    for (auto const& command : sorted)
        std::fprintf(out, "  %-40.*s %.*s\n", static_cast<int>(command.usage.size()), command.usage.data(),
            static_cast<int>(command.summary.size()), command.summary.data());
    if (sorted.empty())
        std::fprintf(out, "  (none yet)\n");
}

} // namespace

CommandRegistrar::CommandRegistrar(Command command)
{
    commands().push_back(command);
}

int usage_error(std::string_view usage)
{
    std::fprintf(stderr, "usage: velmora-tool %.*s\n", static_cast<int>(usage.size()), usage.data());
    return 2;
}

} // namespace velmora::tool

int main(int argc, char** argv)
{
    using namespace velmora::tool;
    if (argc < 2) {
        print_help(stderr);
        return 2;
    }
    std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        print_help(stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("velmora-tool %s\n", VELMORA_VERSION);
        return 0;
    }
    auto const& registered = commands();
    auto found = std::ranges::find(registered, name, &Command::name);
    if (found == registered.end()) {
        std::fprintf(stderr, "velmora-tool: unknown command \"%s\" (see --help)\n", argv[1]);
        return 2;
    }
    return found->run(std::span<char const* const>(argv + 2, static_cast<std::size_t>(argc - 2)));
}
