#pragma once
// The play-list column layout kept in Info.ini: section "LIST_HEADER" holds "TotalHeader" (the
// number of columns) and "TotalEnable" (how many are enabled); column n (from 1) is section
// "LIST_HEADER_%.2d" with the integer keys "ENABLE", "ORDER", "VISI", "WIDTH" and "ID".

#include "common/profile.h"

#include <array>
#include <vector>

namespace velmora::settings {

struct Column {
    int enabled = 0; // "ENABLE"
    int order = 0; // "ORDER"
    int visible = 0; // "VISI"
    int width = 0; // "WIDTH", pixels
    int identifier = 0; // "ID": which field the column shows (6251 upwards)

    bool operator==(Column const&) const = default;
};

struct ColumnTable {
    // A file without columns gets these eight, in this order, all enabled and visible.
    static constexpr int first_default_identifier = 6251;
    static constexpr std::array<int, 8> default_widths { 40, 150, 50, 50, 150, 70, 50, 50 };
    // More columns than this in a file are not read (the table has eight kinds of column).
    static constexpr int max_columns = 99;

    int total_enabled = 0; // "TotalEnable"
    std::vector<Column> columns;

    static ColumnTable defaults();
    static ColumnTable read(common::ProfileFile const& info);
    void write(common::ProfileFile& info) const;

    bool operator==(ColumnTable const&) const = default;
};

} // namespace velmora::settings
