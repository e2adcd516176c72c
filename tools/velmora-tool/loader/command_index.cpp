/*
 * Reads and writes the tab-separated command index. read_command_index splits a whole file into
 * IndexEntry values in file order, and index_line turns one entry back into a line. Because
 * index_line refuses tabs and line breaks, each line it writes holds exactly three tabs.
 */
#include "tools/velmora-tool/loader/command_index.h"

#include <array>
#include <fstream>
#include <iterator>
#include <string_view>

namespace velmora::tool {

std::expected<std::vector<IndexEntry>, std::string> read_command_index(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::unexpected("the command index " + path.string() + " cannot be read");
    std::string text { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };

    std::vector<IndexEntry> entries;
    std::string_view rest = text;
    // line_number also counts skipped empty lines, so an error names the line as an editor shows
    // it. A last line without a line break is still read.
    for (int line_number = 1; !rest.empty(); ++line_number) {
        auto end = rest.find('\n');
        auto line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty())
            continue;
        // Three tabs part the four fields; the summary is the rest of the line.
        std::array<std::string_view, 4> fields;
        std::size_t count = 0;
        std::size_t start = 0;
        // The loop stops after three fields, so "a\tb\tc\td\te" gives "d\te" as the fourth field.
        // A line with fewer than three tabs leaves count below four and is rejected.
        for (auto tab = line.find('\t'); count + 1 < fields.size() && tab != std::string_view::npos;
             tab = line.find('\t', start)) {
            fields[count++] = line.substr(start, tab - start);
            start = tab + 1;
        }
        fields[count++] = line.substr(start);
        // Name and module must be non-empty, and the module must be a bare file name; usage and
        // summary may be empty.
        if (count != fields.size() || fields[0].empty() || fields[1].empty()
            || fields[1].find('/') != std::string_view::npos)
            return std::unexpected(
                "line " + std::to_string(line_number) + " of the command index " + path.string() + " is malformed");
        entries.push_back(
            { std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), std::string(fields[3]) });
    }
    return entries;
}

std::expected<std::string, std::string> index_line(IndexEntry const& entry)
{
    std::array<std::string_view, 4> fields { entry.name, entry.module, entry.usage, entry.summary };
    std::string line;
    for (auto field : fields) {
        if (field.find_first_of("\t\r\n") != std::string_view::npos)
            return std::unexpected("the command \"" + entry.name + "\" has a tab or a line break in \""
                + std::string(field) + "\"; the command index cannot hold it");
        line += field;
        line += '\t';
    }
    line.back() = '\n';
    return line;
}

} // namespace velmora::tool
