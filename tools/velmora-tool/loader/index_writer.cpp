// velmora-tool-index INDEX MODULE...: run by the build once the command modules are built.
// Loads each module, as velmora-tool would, and writes the index of their commands. Fails,
// writing nothing, when a module cannot be loaded, registers nothing, or repeats a command
// name, so a broken command stops the build rather than vanishing from the tool.

#include "tools/velmora-tool/loader/command_index.h"
#include "tools/velmora-tool/loader/command_module.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

int main(int argc, char** argv)
{
    using namespace velmora::tool;
    if (argc < 2) {
        std::fprintf(stderr, "usage: velmora-tool-index INDEX MODULE...\n");
        return 2;
    }
    std::filesystem::path index_path = argv[1];
    std::map<std::string, std::string> module_of; // command name -> module file name
    std::string text;
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path module = argv[i];
        auto commands = load_command_module(std::filesystem::absolute(module));
        if (!commands) {
            std::fprintf(stderr, "velmora-tool-index: %s\n", commands.error().c_str());
            return 1;
        }
        if (commands->empty()) {
            std::fprintf(stderr, "velmora-tool-index: %s registers no command\n", module.c_str());
            return 1;
        }
        for (auto const& command : *commands) {
            IndexEntry entry { std::string(command.name), module.filename().string(), std::string(command.usage),
                std::string(command.summary) };
            if (auto [previous, added] = module_of.emplace(entry.name, entry.module); !added) {
                std::fprintf(stderr, "velmora-tool-index: the command \"%s\" is registered by %s and by %s\n",
                    entry.name.c_str(), previous->second.c_str(), entry.module.c_str());
                return 1;
            }
            auto line = index_line(entry);
            if (!line) {
                std::fprintf(stderr, "velmora-tool-index: %s\n", line.error().c_str());
                return 1;
            }
            text += *line;
        }
    }
    std::ofstream index(index_path, std::ios::binary | std::ios::trunc);
    index << text;
    index.close();
    if (!index) {
        std::fprintf(stderr, "velmora-tool-index: %s cannot be written\n", index_path.c_str());
        return 1;
    }
    return 0;
}
