#pragma once
// A velmora-tool subcommand. Each lives in its own file and registers itself:
//
//   static int run_probe(std::span<char const* const> arguments) { ... }
//   VELMORA_TOOL_COMMAND(probe, "probe FILE", "plays muted for a moment and prints what the engine reports", run_probe)
//
// arguments are those after the subcommand name. A command returns the process exit code
// (0 success, 1 failure, 2 wrong usage) and prints its results on standard output.
//
// The build turns each file that registers commands into a command module of its own
// (velmora-tool-commands/probe.so for probe_command.cpp), linked with only the libraries that
// file uses, and indexes the commands of every module; velmora-tool loads just the module of
// the command it runs (tools/velmora-tool/loader/). Other files of this folder are helpers that
// modules share.

#include <span>
#include <string_view>

namespace velmora::tool {

using CommandFunction = int (*)(std::span<char const* const> arguments);

struct Command {
    std::string_view name;
    std::string_view usage;
    std::string_view summary;
    CommandFunction run;
};

// Adds a command to the list its module exports (while the module is being loaded).
struct CommandRegistrar {
    explicit CommandRegistrar(Command);
};

// Prints "usage: velmora-tool USAGE" to standard error and returns 2.
int usage_error(std::string_view usage);

} // namespace velmora::tool

#define VELMORA_TOOL_COMMAND(identifier, usage, summary, function)                                                     \
    static ::velmora::tool::CommandRegistrar const velmora_tool_command_##identifier                                   \
    {                                                                                                                  \
        ::velmora::tool::Command                                                                                       \
        {                                                                                                              \
#identifier, usage, summary, function                                                                      \
        }                                                                                                              \
    }
