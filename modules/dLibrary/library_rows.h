#pragma once
// The media library's lists as the panel's list views show them: the browser (every artist,
// and under the chosen one its albums), the songs, and the lyric of the playing song.

#include "modules/PlayList/model/columns.h"
#include "modules/dLibrary/model/library_logic.h"
#include "modules/panel/list_view.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora::library {

// Columns of the song list.
enum SongColumn : int {
    SongColumnTitle = 1,
    SongColumnArtist,
    SongColumnAlbum,
    SongColumnLength,
    SongColumnLyrics,
};

// A text of the database (UTF-8) in the active code page.
std::string shown(std::string const& utf8);

// One row of the browser.
struct BrowseEntry {
    enum class Kind { AllArtists, Artist, AllAlbums, Album } kind;
    std::string name; // UTF-8; empty for the "all" rows
    int songs { 0 };
};

// The browser's rows for the logic's artists and the chosen artist's albums.
std::vector<BrowseEntry> browse_entries(LibraryLogic const&);

class BrowseRows final : public panel::ListRows {
public:
    BrowseRows(std::vector<BrowseEntry> const& entries, SongQuery const& query)
        : m_entries(entries)
        , m_query(query)
    { }
    std::size_t row_count() const override { return m_entries.size(); }
    std::string cell_text(std::size_t row, int column) const override;
    panel::RowLook row_look(std::size_t row) const override;

private:
    std::vector<BrowseEntry> const& m_entries;
    SongQuery const& m_query;
};

class SongRows final : public panel::ListRows {
public:
    SongRows(LibraryLogic const& logic, std::optional<std::size_t> selected)
        : m_logic(logic)
        , m_selected(selected)
    { }
    std::size_t row_count() const override { return m_logic.songs().size(); }
    std::string cell_text(std::size_t row, int column) const override;
    panel::RowLook row_look(std::size_t row) const override;
    std::string column_title(int column) const override;
    bool right_aligned(int column) const override { return column == SongColumnLength; }

private:
    LibraryLogic const& m_logic;
    std::optional<std::size_t> m_selected;
};

class LyricRows final : public panel::ListRows {
public:
    explicit LyricRows(LyricView const& lyric)
        : m_lyric(lyric)
    { }
    std::size_t row_count() const override { return m_lyric.size(); }
    std::string cell_text(std::size_t row, int) const override { return m_lyric.line(row); }
    panel::RowLook row_look(std::size_t row) const override { return { .playing = m_lyric.current() == row }; }

private:
    LyricView const& m_lyric;
};

// The sort key of a song column.
SortKey sort_key_of(int column);

} // namespace velmora::library
