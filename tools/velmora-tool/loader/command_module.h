#pragma once
// Command modules: the shared libraries in velmora-tool-commands/ beside velmora-tool, one per
// command file. Each exports one function listing the commands its file registered. Both sides
// are built together, so the list is plain C++.

#include "tools/velmora-tool/command.h"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace velmora::tool {

struct CommandList {
    Command const* commands;
    std::size_t count;
};

using CommandListFunction = CommandList (*)();
inline constexpr char const* command_list_export = "velmora_tool_commands";

// The folder of command modules and their index, beside the executable.
inline constexpr char const* command_directory_name = "velmora-tool-commands";

// Loads a command module (RTLD_NOW | RTLD_LOCAL; it stays loaded for the life of the process,
// since its commands may leave threads or library state behind) and returns its commands. The
// error says which file could not be loaded and why.
std::expected<std::span<Command const>, std::string> load_command_module(std::filesystem::path const&);

} // namespace velmora::tool
