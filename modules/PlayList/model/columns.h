#pragma once
// The columns of the list, as the player's column table ("LIST_HEADER") lays them out, and the
// text of each cell. Column identifiers:
//   6251 number, 6252 title, 6253 length, 6254 lyrics, 6255 artist, 6256 album, 6257 genre,
//   6258 type (MP3, OGG, STREAM ...).

#include "modules/PlayList/model/play_list_entry.h"
#include "modules/panel/list_column.h"
#include "player/settings/column_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmora::playlist {

enum ColumnId : int {
    ColumnNumber = 6251,
    ColumnTitle = 6252,
    ColumnLength = 6253,
    ColumnLyrics = 6254,
    ColumnArtist = 6255,
    ColumnAlbum = 6256,
    ColumnGenre = 6257,
    ColumnType = 6258,
};

// "playlistmode": what the title column shows.
enum class TitleMode {
    Tags = 0, // the tag title, the file name when there is none (other values behave as 0)
    FileNames = 1, // always the file name
};

// table_index: where the column stands in the column table.
using ShownColumn = panel::ListColumn;
using panel::max_column_width;
using panel::min_column_width;

// The enabled and visible columns of the table in their order ("ORDER", then table order);
// unknown identifiers and repeats are left out, widths kept within 16..2000. A table that shows
// nothing shows the default columns.
std::vector<ShownColumn> shown_columns(settings::ColumnTable const&);

// The header text of a column, in UTF-8.
std::string_view column_title(int identifier);
// The text of a cell, in the active code page.
std::string cell_text(PlayListEntry const&, std::size_t index, int identifier, TitleMode);
// "3:05", "1:02:03"; empty for 0.
std::string length_text(int seconds);

} // namespace velmora::playlist
