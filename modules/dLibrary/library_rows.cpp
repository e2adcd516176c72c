/*
 * Turns the library logic's data into rows for the panel's list views. browse_entries flattens the
 * artists, and the chosen artist's albums, into one list. BrowseRows, SongRows and LyricRows hold
 * references to the logic, the query or the lyric, so they are made at each paint and must not
 * outlive what they refer to. Database text is UTF-8 and is converted to the active code page only
 * when shown.
 */
#include "modules/dLibrary/library_rows.h"

#include "common/codepage.h"

namespace velmora::library {

std::string shown(std::string const& utf8)
{
    // UTF-8 passes through unchanged when the active code page is UTF-8 itself.
    return common::active_code_page() == common::CodePage::Utf8 ? utf8 : common::from_utf8(utf8);
}

std::vector<BrowseEntry> browse_entries(LibraryLogic const& logic)
{
    std::vector<BrowseEntry> entries;
    // The "All artists" count is the sum of every artist's songs.
    int total = 0;
    for (auto const& artist : logic.artists())
        total += artist.songs;
    entries.push_back({ BrowseEntry::Kind::AllArtists, {}, total });
    for (auto const& artist : logic.artists()) {
        entries.push_back({ BrowseEntry::Kind::Artist, artist.name, artist.songs });
        // Albums appear only under the chosen artist, after an "All albums" row that carries that
        // artist's count.
        if (!logic.query().artist || *logic.query().artist != artist.name)
            continue;
        entries.push_back({ BrowseEntry::Kind::AllAlbums, {}, artist.songs });
        for (auto const& album : logic.albums())
            entries.push_back({ BrowseEntry::Kind::Album, album.name, album.songs });
    }
    return entries;
}

std::string BrowseRows::cell_text(std::size_t row, int) const
{
    auto const& entry = m_entries[row];
    std::string const count = " (" + std::to_string(entry.songs) + ")";
    switch (entry.kind) {
    case BrowseEntry::Kind::AllArtists:
        return "All artists" + count;
    case BrowseEntry::Kind::Artist:
        // An empty artist name is shown as "Unknown artist" with its count.
        return shown(entry.name.empty() ? std::string("Unknown artist") : entry.name) + count;
    case BrowseEntry::Kind::AllAlbums:
        // The leading blanks indent album rows under their artist.
        return "    All albums" + count;
    case BrowseEntry::Kind::Album:
        return "    " + shown(entry.name.empty() ? std::string("Unknown album") : entry.name) + count;
    }
    return {};
}

panel::RowLook BrowseRows::row_look(std::size_t row) const
{
    auto const& entry = m_entries[row];
    bool chosen = false;
    switch (entry.kind) {
    case BrowseEntry::Kind::AllArtists:
        // The highlight follows the query, not the click. An artist row is selected only while no
        // album is chosen, but it stays emphasised whenever it is the chosen artist.
        chosen = !m_query.artist;
        break;
    case BrowseEntry::Kind::Artist:
        chosen = m_query.artist && *m_query.artist == entry.name && !m_query.album;
        break;
    case BrowseEntry::Kind::AllAlbums:
        chosen = m_query.artist && !m_query.album;
        break;
    case BrowseEntry::Kind::Album:
        chosen = m_query.album && *m_query.album == entry.name;
        break;
    }
    return { .selected = chosen,
        .emphasised = entry.kind == BrowseEntry::Kind::Artist && m_query.artist && *m_query.artist == entry.name };
}

std::string SongRows::cell_text(std::size_t row, int column) const
{
    auto const& song = m_logic.songs()[row];
    switch (column) {
    case SongColumnTitle:
        return shown(song.title);
    case SongColumnArtist:
        return shown(song.artist);
    case SongColumnAlbum:
        return shown(song.album);
    case SongColumnLength:
        return playlist::length_text(song.length_seconds);
    case SongColumnLyrics:
        return song.lyrics ? "Lyrics" : "-";
    default:
        return {};
    }
}

panel::RowLook SongRows::row_look(std::size_t row) const
{
    auto const& song = m_logic.songs()[row];
    // An empty playing path marks no row, even a song whose path is empty.
    return { .selected = m_selected == row,
        .playing = !m_logic.playing_path().empty() && song.path == m_logic.playing_path() };
}

std::string SongRows::column_title(int column) const
{
    auto const& query = m_logic.query();
    // Descending sorts show a down mark and ascending ones an up mark, on the sorted column only.
    std::string const mark = query.descending ? " \u25BE" : " \u25B4";
    auto titled = [&](char const* title, SortKey key) { return title + (query.sort == key ? mark : std::string()); };
    switch (column) {
    case SongColumnTitle:
        return titled("Title", SortKey::Title);
    case SongColumnArtist:
        return titled("Artist", SortKey::Artist);
    case SongColumnAlbum:
        return titled("Album", SortKey::Album);
    case SongColumnLength:
        return titled("Time", SortKey::Length);
    case SongColumnLyrics:
        return titled("Lyrics", SortKey::Lyrics);
    default:
        return {};
    }
}

SortKey sort_key_of(int column)
{
    switch (column) {
    case SongColumnTitle:
        return SortKey::Title;
    case SongColumnAlbum:
        return SortKey::Album;
    case SongColumnLength:
        return SortKey::Length;
    case SongColumnLyrics:
        return SortKey::Lyrics;
    default:
        // The Artist column, and any unknown column, sort by artist.
        return SortKey::Artist;
    }
}

} // namespace velmora::library
