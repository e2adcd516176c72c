/*
 * Keeps the library in an SQLite file with two tables: the chosen folders, and songs with one row
 * per unique path. Folder paths are normalised by folder_key, and the songs below a folder are
 * selected as a string range of paths built by inside. open creates the directory and the tables
 * before anything else is used. Statement text is always fixed and every value is bound. store and
 * remove write each batch in one transaction, rolled back at the first failure. The reading
 * methods return empty results when a statement fails, while the writing ones return the error
 * text.
 */
#include "modules/dLibrary/model/library_database.h"

#include "common/program_directory.h"
#include "modules/dLibrary/model/song_listing.h"

#include <algorithm>

namespace velmora::library {

namespace {

// Folders are kept without a trailing "/" (the root stays "/").
std::string folder_key(std::string_view folder)
{
    // For example "/music//" becomes "/music" and "/" stays "/". An empty string stays empty,
    // which add_folder rejects.
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    return std::string(folder);
}

// The range of paths inside a folder: after "folder/" and before "folder0" ("0" follows "/").
std::pair<std::string, std::string> inside(std::string_view folder)
{
    // For "/music" this gives "/music/" and "/music0", so "/music/a.mp3" lies between them while
    // "/musical/a.mp3" sorts above "/music0". For the root the range is "/" to "0", which covers
    // every absolute path.
    std::string const key = folder_key(folder);
    std::string const base = key == "/" ? std::string() : key;
    return { base + "/", base + "0" };
}

bool holds(std::string_view outer, std::string_view inner)
{
    auto const [low, high] = inside(outer);
    // True when inner is outer itself or lies below it. "/music" holds "/music/rock" but not
    // "/musical".
    return inner == folder_key(outer) || (inner > low && inner < high);
}

char const* order_by(SortKey key, bool descending)
{
    // Later columns break ties so that equal first keys keep a fixed order. Artist, and any value
    // outside the cases, falls through to the artist ordering.
    switch (key) {
    case SortKey::Title:
        return descending ? " ORDER BY title COLLATE NOCASE DESC, artist COLLATE NOCASE, path"
                          : " ORDER BY title COLLATE NOCASE, artist COLLATE NOCASE, path";
    case SortKey::Album:
        return descending ? " ORDER BY album COLLATE NOCASE DESC, track DESC, path"
                          : " ORDER BY album COLLATE NOCASE, track, path";
    case SortKey::Length:
        return descending ? " ORDER BY length DESC, title COLLATE NOCASE" : " ORDER BY length, title COLLATE NOCASE";
    case SortKey::Lyrics:
        return descending ? " ORDER BY lyrics DESC, title COLLATE NOCASE" : " ORDER BY lyrics, title COLLATE NOCASE";
    case SortKey::Path:
        return descending ? " ORDER BY path DESC" : " ORDER BY path";
    case SortKey::Artist:
        break;
    }
    return descending ? " ORDER BY artist COLLATE NOCASE DESC, album COLLATE NOCASE DESC, track DESC, path"
                      : " ORDER BY artist COLLATE NOCASE, album COLLATE NOCASE, track, path";
}

// song_of reads these columns by position, so their order must not change.
constexpr char const* song_columns
    = "SELECT id, path, title, artist, album, track, length, lyrics, modified, size FROM songs";

LibrarySong song_of(sqlite::Statement const& row)
{
    return LibrarySong {
        .id = row.integer(0),
        .path = row.text(1),
        .title = row.text(2),
        .artist = row.text(3),
        .album = row.text(4),
        .track = static_cast<int>(row.integer(5)),
        .length_seconds = static_cast<int>(row.integer(6)),
        .lyrics = row.integer(7) != 0,
        .modified = row.integer(8),
        .size = row.integer(9),
    };
}

} // namespace

std::filesystem::path library_database_path()
{
    return common::data_directory() / "library.db";
}

std::vector<std::string> search_patterns(std::string_view search)
{
    std::vector<std::string> patterns;
    for (auto const& word : search_words(search)) {
        std::string pattern = "%";
        for (char c : word) {
            if (c == '%' || c == '_' || c == '\\')
                pattern += '\\';
            pattern += c;
        }
        patterns.push_back(pattern + "%");
    }
    return patterns;
}

std::expected<LibraryDatabase, std::string> LibraryDatabase::open(std::filesystem::path const& path)
{
    std::error_code error;
    // A failure here is ignored; if the directory is missing, the open below reports the error.
    std::filesystem::create_directories(path.parent_path(), error);
    auto database = sqlite::Database::open(path, sqlite::Database::Mode::ReadWrite);
    if (!database)
        return std::unexpected(database.error());
    LibraryDatabase library(std::move(*database));
    if (auto created = library.create_tables(); !created)
        return std::unexpected("the library " + path.string() + " cannot be used: " + created.error());
    return library;
}

LibraryDatabase::LibraryDatabase(sqlite::Database database)
    : m_database(std::move(database))
{ }

std::expected<void, std::string> LibraryDatabase::create_tables()
{
    // Write-ahead: the panel reads while the scanner writes. A lost write at a power cut only
    // loses songs a re-scan finds again.
    if (auto mode = m_database.execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"); !mode)
        return mode;
    // IF NOT EXISTS lets an existing file keep its data. The index follows the artist ordering and
    // the case-blind grouping in artists().
    return m_database.execute("CREATE TABLE IF NOT EXISTS folders ("
                              "  id INTEGER PRIMARY KEY, path TEXT UNIQUE NOT NULL);"
                              "CREATE TABLE IF NOT EXISTS songs ("
                              "  id INTEGER PRIMARY KEY, path TEXT UNIQUE NOT NULL,"
                              "  title TEXT NOT NULL, artist TEXT NOT NULL, album TEXT NOT NULL,"
                              "  track INTEGER NOT NULL, length INTEGER NOT NULL, lyrics INTEGER NOT NULL,"
                              "  modified INTEGER NOT NULL, size INTEGER NOT NULL);"
                              "CREATE INDEX IF NOT EXISTS songs_by_artist ON songs (artist COLLATE NOCASE,"
                              "  album COLLATE NOCASE, track);");
}

std::vector<std::string> LibraryDatabase::folders()
{
    std::vector<std::string> found;
    // Ordered by id, so folders come back in the order they were added.
    if (auto query = m_database.prepare("SELECT path FROM folders ORDER BY id"))
        while (query->step())
            found.push_back(query->text(0));
    return found;
}

std::expected<bool, std::string> LibraryDatabase::add_folder(std::string_view folder)
{
    std::string const key = folder_key(folder);
    // Empty and relative paths are refused.
    if (key.empty() || key.front() != '/')
        return std::unexpected("\"" + key + "\" is no absolute folder");
    auto const known = folders();
    // A folder that is already chosen, or lies inside a chosen one, changes nothing and gives
    // false.
    if (std::ranges::any_of(known, [&](std::string const& outer) { return holds(outer, key); }))
        return false;
    // Both statements are prepared before any row changes, so a failed prepare leaves the table as
    // it was.
    auto remove = m_database.prepare("DELETE FROM folders WHERE path = ?");
    auto insert = m_database.prepare("INSERT INTO folders (path) VALUES (?)");
    if (!remove || !insert)
        return std::unexpected(remove ? insert.error() : remove.error());
    // A folder holding chosen ones takes their place; their songs stay, now inside it.
    for (auto const& inner : known)
        if (holds(key, inner))
            if (auto removed = remove->bind(inner).run(); !removed)
                return std::unexpected(removed.error());
    // For example, with "/music/rock" chosen, adding "/music" deletes that row, inserts "/music"
    // and returns true.
    if (auto inserted = insert->bind(key).run(); !inserted)
        return std::unexpected(inserted.error());
    return true;
}

std::expected<void, std::string> LibraryDatabase::remove_folder(std::string_view folder)
{
    std::string const key = folder_key(folder);
    auto const [low, high] = inside(key);
    auto remove = m_database.prepare("DELETE FROM folders WHERE path = ?");
    // Songs are deleted by path range below the folder, whether or not a row for it existed in
    // folders.
    auto songs = m_database.prepare("DELETE FROM songs WHERE path > ? AND path < ?");
    if (!remove || !songs)
        return std::unexpected(remove ? songs.error() : remove.error());
    if (auto removed = remove->bind(key).run(); !removed)
        return removed;
    return songs->bind(low).bind(high).run();
}

// Names that differ only in the case of their letters are one; the first spelling in byte
// order stands for them.
std::vector<NameCount> LibraryDatabase::artists()
{
    // COUNT(*) is the number of songs under each grouped name.
    std::vector<NameCount> found;
    if (auto query = m_database.prepare(
            "SELECT MIN(artist), COUNT(*) FROM songs GROUP BY artist COLLATE NOCASE ORDER BY 1 COLLATE NOCASE"))
        while (query->step())
            found.push_back({ query->text(0), static_cast<int>(query->integer(1)) });
    return found;
}

std::vector<NameCount> LibraryDatabase::albums(std::string_view artist)
{
    std::vector<NameCount> found;
    // The artist is compared without case, so a name returned by artists() matches every spelling
    // it stands for.
    if (auto query = m_database.prepare("SELECT MIN(album), COUNT(*) FROM songs WHERE artist = ? COLLATE NOCASE"
                                        " GROUP BY album COLLATE NOCASE ORDER BY 1 COLLATE NOCASE")) {
        query->bind(artist);
        while (query->step())
            found.push_back({ query->text(0), static_cast<int>(query->integer(1)) });
    }
    return found;
}

std::vector<LibrarySong> LibraryDatabase::songs(SongQuery const& request)
{
    // The text of the statement is made of fixed pieces only; every value is bound.
    std::string sql = song_columns;
    // The patterns are made once because both the conditions and the binding below need the same
    // count.
    std::vector<std::string> const patterns = search_patterns(request.search);
    std::vector<std::string> conditions;
    if (request.artist)
        conditions.emplace_back("artist = ? COLLATE NOCASE");
    if (request.album)
        conditions.emplace_back("album = ? COLLATE NOCASE");
    // The conditions are joined with AND, so a song must match every word in its title, artist or
    // album.
    for (std::size_t word = 0; word < patterns.size(); ++word)
        conditions.emplace_back("(title LIKE ? ESCAPE '\\' OR artist LIKE ? ESCAPE '\\' OR album LIKE ? ESCAPE '\\')");
    // With an artist and two words this gives "WHERE artist = ? COLLATE NOCASE AND (...) AND
    // (...)", which has 1 + 3 + 3 = 7 placeholders.
    for (std::size_t index = 0; index < conditions.size(); ++index)
        sql += (index == 0 ? " WHERE " : " AND ") + conditions[index];
    sql += order_by(request.sort, request.descending);

    std::vector<LibrarySong> found;
    auto query = m_database.prepare(sql);
    if (!query)
        return found;
    // Values are bound by position, in the same order the conditions were added.
    if (request.artist)
        query->bind(*request.artist);
    if (request.album)
        query->bind(*request.album);
    for (auto const& pattern : patterns)
        query->bind(pattern).bind(pattern).bind(pattern);
    while (query->step())
        found.push_back(song_of(*query));
    return found;
}

std::optional<LibrarySong> LibraryDatabase::song(std::string_view path)
{
    // The path must match exactly, case included.
    auto query = m_database.prepare(std::string(song_columns) + " WHERE path = ?");
    if (!query)
        return std::nullopt;
    query->bind(path);
    if (!query->step())
        return std::nullopt;
    return song_of(*query);
}

int LibraryDatabase::song_count()
{
    auto query = m_database.prepare("SELECT COUNT(*) FROM songs");
    // A failed query also gives 0.
    return query && query->step() ? static_cast<int>(query->integer(0)) : 0;
}

std::unordered_map<std::string, FileState> LibraryDatabase::file_states(std::string_view folder)
{
    std::unordered_map<std::string, FileState> states;
    // The folder's own path falls outside the strict range; only the paths below it are returned,
    // each with its modified time and size.
    auto const [low, high] = inside(folder);
    if (auto query = m_database.prepare("SELECT path, modified, size FROM songs WHERE path > ? AND path < ?")) {
        query->bind(low).bind(high);
        while (query->step())
            states.emplace(query->text(0), FileState { query->integer(1), query->integer(2) });
    }
    return states;
}

std::expected<void, std::string> LibraryDatabase::store(std::vector<LibrarySong> const& songs)
{
    // An empty batch opens no transaction.
    if (songs.empty())
        return {};
    // On a path that is already stored, the row's other columns are updated and its id is kept.
    auto upsert = m_database.prepare(
        "INSERT INTO songs (path, title, artist, album, track, length, lyrics, modified, size)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (path) DO UPDATE SET title = excluded.title,"
        " artist = excluded.artist, album = excluded.album, track = excluded.track, length = excluded.length,"
        " lyrics = excluded.lyrics, modified = excluded.modified, size = excluded.size");
    if (!upsert)
        return std::unexpected(upsert.error());
    // The whole batch commits together or not at all.
    if (auto begun = m_database.execute("BEGIN"); !begun)
        return begun;
    for (auto const& song : songs) {
        auto stored = upsert->bind(song.path)
                          .bind(song.title)
                          .bind(song.artist)
                          .bind(song.album)
                          .bind(std::int64_t { song.track })
                          .bind(std::int64_t { song.length_seconds })
                          .bind(std::int64_t { song.lyrics ? 1 : 0 })
                          .bind(song.modified)
                          .bind(song.size)
                          .run();
        if (!stored) {
            (void)m_database.execute("ROLLBACK");
            return stored;
        }
    }
    return m_database.execute("COMMIT");
}

std::expected<void, std::string> LibraryDatabase::remove(std::vector<std::string> const& paths)
{
    if (paths.empty())
        return {};
    // Paths that are not stored are passed over without error.
    auto remove = m_database.prepare("DELETE FROM songs WHERE path = ?");
    if (!remove)
        return std::unexpected(remove.error());
    if (auto begun = m_database.execute("BEGIN"); !begun)
        return begun;
    for (auto const& path : paths)
        if (auto removed = remove->bind(path).run(); !removed) {
            (void)m_database.execute("ROLLBACK");
            return removed;
        }
    return m_database.execute("COMMIT");
}

void LibraryDatabase::set_lyrics(std::string_view path, bool lyrics)
{
    // A missing path or a failed statement leaves everything unchanged and reports nothing.
    if (auto update = m_database.prepare("UPDATE songs SET lyrics = ? WHERE path = ?"))
        (void)update->bind(std::int64_t { lyrics ? 1 : 0 }).bind(path).run();
}

} // namespace velmora::library
