/*
 * Opens a command module with dlopen and asks its exported list function for the commands it
 * registered. The result is a span over the module's own array.
 */
#include "tools/velmora-tool/loader/command_module.h"

#include <dlfcn.h>

namespace velmora::tool {

std::expected<std::span<Command const>, std::string> load_command_module(std::filesystem::path const& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        char const* reason = dlerror();
        return std::unexpected(reason != nullptr ? std::string(reason) : path.string() + ": cannot be loaded");
    }
    auto list = reinterpret_cast<CommandListFunction>(dlsym(handle, command_list_export));
    if (list == nullptr) {
        // On success the handle is never closed, which keeps the array behind the returned span
        // alive.
        dlclose(handle);
        return std::unexpected(path.string() + ": not a command module (no " + command_list_export + " export)");
    }
    auto commands = list();
    return std::span<Command const>(commands.commands, commands.count);
}

} // namespace velmora::tool
