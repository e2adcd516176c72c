/*
 * Converts the play-list column layout between ColumnTable and the numbered sections of a profile
 * file. read and write name the sections the same way through column_section, and defaults() takes
 * the place of a file that lists no columns.
 */
#include "player/settings/column_table.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace velmora::settings {

namespace {

constexpr std::string_view table_section = "LIST_HEADER";

std::string column_section(int number)
{
    char name[32];
    // "%.2d" pads to two digits: 1 gives "LIST_HEADER_01", and 12 gives "LIST_HEADER_12".
    std::snprintf(name, sizeof name, "LIST_HEADER_%.2d", number);
    return name;
}

} // namespace

ColumnTable ColumnTable::defaults()
{
    ColumnTable table;
    // Gives identifiers 6251 to 6258 and orders 0 to 7, in the order of default_widths.
    for (int index = 0; index < static_cast<int>(default_widths.size()); ++index)
        table.columns.push_back(Column { .enabled = 1,
            .order = index,
            .visible = 1,
            .width = default_widths[static_cast<std::size_t>(index)],
            .identifier = first_default_identifier + index });
    table.total_enabled = static_cast<int>(table.columns.size());
    return table;
}

ColumnTable ColumnTable::read(common::ProfileFile const& info)
{
    int const total = info.read_int(table_section, "TotalHeader", 0);
    // A missing, zero or negative "TotalHeader" gives the defaults. Otherwise "TotalEnable" is
    // taken as written, not counted from the columns, and any absent column key reads as 0.
    if (total <= 0)
        return defaults();
    ColumnTable table;
    table.total_enabled = info.read_int(table_section, "TotalEnable", 0);
    int const count = std::min(total, max_columns);
    for (int number = 1; number <= count; ++number) {
        std::string const section = column_section(number);
        table.columns.push_back(Column { .enabled = info.read_int(section, "ENABLE", 0),
            .order = info.read_int(section, "ORDER", 0),
            .visible = info.read_int(section, "VISI", 0),
            .width = info.read_int(section, "WIDTH", 0),
            .identifier = info.read_int(section, "ID", 0) });
    }
    return table;
}

void ColumnTable::write(common::ProfileFile& info) const
{
    // "TotalHeader" comes from the vector's size, so reading the file back gives as many columns.
    // Sections with higher numbers stay in the file, but read stops before them.
    info.write_int(table_section, "TotalHeader", static_cast<int>(columns.size()));
    info.write_int(table_section, "TotalEnable", total_enabled);
    for (std::size_t index = 0; index < columns.size(); ++index) {
        std::string const section = column_section(static_cast<int>(index) + 1);
        Column const& column = columns[index];
        info.write_int(section, "ID", column.identifier);
        info.write_int(section, "VISI", column.visible);
        info.write_int(section, "WIDTH", column.width);
        info.write_int(section, "ORDER", column.order);
        info.write_int(section, "ENABLE", column.enabled);
    }
}

} // namespace velmora::settings
