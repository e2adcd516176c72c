// The registry inside each command module: the file's VELMORA_TOOL_COMMAND lines add to it
// while the module is loaded, and velmora-tool reads it through the module's one export.

#include "tools/velmora-tool/loader/command_module.h"

#include <cstdio>
#include <vector>

namespace velmora::tool {
namespace {

std::vector<Command>& registered()
{
    static std::vector<Command> commands;
    return commands;
}

} // namespace

CommandRegistrar::CommandRegistrar(Command command)
{
    registered().push_back(command);
}

int usage_error(std::string_view usage)
{
    std::fprintf(stderr, "usage: velmora-tool %.*s\n", static_cast<int>(usage.size()), usage.data());
    return 2;
}

} // namespace velmora::tool

extern "C" __attribute__((visibility("default"))) velmora::tool::CommandList velmora_tool_commands()
{
    auto const& commands = velmora::tool::registered();
    return { commands.data(), commands.size() };
}
