#pragma once
// A column of a panel's list as the panel lays it out: what it shows and how wide it is. Kept
// apart from the list view so that models without Qt can lay columns out.

#include <cstddef>

namespace velmora::panel {

struct ListColumn {
    int identifier { 0 };
    int width { 0 };
    std::size_t table_index { 0 }; // where the panel keeps the column (its own table)
};

inline constexpr int min_column_width = 16;
inline constexpr int max_column_width = 2000;

} // namespace velmora::panel
