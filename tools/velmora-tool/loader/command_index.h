#pragma once
// The index of velmora-tool's commands, written by the build once every command module is
// built (velmora-tool-index): one line per command,
//
//   name TAB module file TAB usage TAB summary
//
// so that velmora-tool finds the module of a command, and prints the help of all of them,
// without loading any module it does not run.

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::tool {

struct IndexEntry {
    std::string name;
    std::string module; // a file name inside velmora-tool-commands/, without folders
    std::string usage;
    std::string summary;
};

// The index file inside the command directory.
inline constexpr char const* command_index_name = "index";

// The entries in file order. The error names the file and the line that is malformed.
std::expected<std::vector<IndexEntry>, std::string> read_command_index(std::filesystem::path const&);

// The entry's line, with its line break; an error when one of its texts holds a tab or a line
// break, which the format cannot carry.
std::expected<std::string, std::string> index_line(IndexEntry const&);

} // namespace velmora::tool
