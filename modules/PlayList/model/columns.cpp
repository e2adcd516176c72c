/*
 * Builds the list's column layout from the player's column table and gives each cell its text.
 * shown_columns filters the table's rows, clamps their widths and remembers each row's table
 * index. It then sorts the rows stably by their ORDER values, so equal orders keep table order.
 * When no row survives, it retries with the default table. column_title and cell_text map the
 * eight identifiers to header text and cell text, and cell_text formats durations with
 * length_text.
 */
#include "modules/PlayList/model/columns.h"

#include "modules/PlayList/model/song_location.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace velmora::playlist {

namespace {

bool known(int identifier)
{
    return identifier >= ColumnNumber && identifier <= ColumnType;
}

} // namespace

std::vector<ShownColumn> shown_columns(settings::ColumnTable const& table)
{
    std::vector<ShownColumn> columns;
    std::vector<int> orders;
    std::set<int> seen;
    for (std::size_t index = 0; index < table.columns.size(); ++index) {
        auto const& column = table.columns[index];
        // A row is skipped when it is disabled or hidden, when its identifier lies outside
        // 6251..6258, or when an earlier row already took that identifier; seen.insert reports
        // false for a repeat.
        if (!column.enabled || !column.visible || !known(column.identifier) || !seen.insert(column.identifier).second)
            continue;
        columns.push_back({ column.identifier, std::clamp(column.width, min_column_width, max_column_width), index });
        orders.push_back(column.order);
    }
    if (columns.empty())
        return shown_columns(settings::ColumnTable::defaults()); // the defaults show all eight
    // Sorting indexes keeps each column paired with its ORDER value; for orders 3, 1, 3 the
    // positions become 1, 0, 2.
    std::vector<std::size_t> positions(columns.size());
    for (std::size_t index = 0; index < positions.size(); ++index)
        positions[index] = index;
    std::ranges::stable_sort(
        positions, [&](std::size_t left, std::size_t right) { return orders[left] < orders[right]; });
    std::vector<ShownColumn> ordered;
    ordered.reserve(positions.size());
    for (std::size_t position : positions)
        ordered.push_back(columns[position]);
    return ordered;
}

std::string_view column_title(int identifier)
{
    switch (identifier) {
    case ColumnNumber:
        return "No.";
    case ColumnTitle:
        return "Title";
    case ColumnLength:
        return "Time";
    case ColumnLyrics:
        return "Lyrics";
    case ColumnArtist:
        return "Artist";
    case ColumnAlbum:
        return "Album";
    case ColumnGenre:
        return "Genre";
    case ColumnType:
        return "Type";
    default:
        return "";
    }
}

std::string length_text(int seconds)
{
    if (seconds <= 0)
        return {};
    char text[32];
    // For example, 3725 seconds gives "1:02:05" and 185 seconds gives "3:05".
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

std::string cell_text(PlayListEntry const& entry, std::size_t index, int identifier, TitleMode mode)
{
    switch (identifier) {
    case ColumnNumber:
        return std::to_string(index + 1);
    case ColumnTitle:
        // A stream's own title, when it is set, wins over both title modes.
        if (!entry.stream_title.empty())
            return entry.stream_title;
        return mode == TitleMode::FileNames ? display_name_of(entry.location) : entry.shown_title();
    case ColumnLength:
        return length_text(entry.length_seconds);
    case ColumnLyrics:
        // Present shows "Lyrics" and None shows "-"; any other status leaves the cell empty.
        return entry.lyrics == LyricStatus::Present ? "Lyrics" : entry.lyrics == LyricStatus::None ? "-" : "";
    case ColumnArtist:
        return entry.artist;
    case ColumnAlbum:
        return entry.album;
    case ColumnGenre:
        return entry.genre;
    case ColumnType:
        return type_label_of(entry.location);
    default:
        return {};
    }
}

} // namespace velmora::playlist
