#include "tools/lyricsd/catalogue.h"

#include <algorithm>

namespace velmora::lyricsd {
namespace {

constexpr char schema[] = R"sql(
PRAGMA journal_mode = WAL;
CREATE TABLE IF NOT EXISTS artists (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    name_key TEXT NOT NULL UNIQUE
);
CREATE TABLE IF NOT EXISTS songs (
    id INTEGER PRIMARY KEY,
    artist_id INTEGER NOT NULL REFERENCES artists(id),
    title TEXT NOT NULL,
    title_key TEXT NOT NULL,
    length_seconds INTEGER NOT NULL,
    form INTEGER NOT NULL,
    signature TEXT,
    lyric TEXT NOT NULL,
    source TEXT NOT NULL,
    UNIQUE (source, form)
);
CREATE INDEX IF NOT EXISTS songs_by_title ON songs (title_key, form);
CREATE INDEX IF NOT EXISTS songs_by_artist ON songs (artist_id, form);
CREATE INDEX IF NOT EXISTS songs_by_signature ON songs (signature, form);
CREATE TABLE IF NOT EXISTS pings (
    path TEXT PRIMARY KEY,
    count INTEGER NOT NULL
);
)sql";

constexpr char song_columns[]
    = "songs.id, songs.artist_id, artists.name, songs.title, songs.length_seconds, songs.lyric FROM songs "
      "JOIN artists ON artists.id = songs.artist_id ";

std::string select_songs(std::string_view where)
{
    return std::string("SELECT ") + song_columns + std::string(where);
}

} // namespace

struct Catalogue::Statements {
    Statement find_artist;
    Statement insert_artist;
    Statement insert_song;
    Statement by_signature;
    Statement find_songs_by_title;
    Statement find_songs_by_artist_and_title;
    Statement song_by_id;
    Statement find_artists;
    Statement artist_songs;
    Statement any_song;
    Statement count_ping;
    Statement ping_counts;
    Statement song_count;
};

std::string name_key(std::string_view name)
{
    std::string key;
    key.reserve(name.size());
    for (char c : name) {
        if (c == ' ' || c == '\t')
            continue;
        key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return key;
}

std::expected<Catalogue, std::string> Catalogue::open(std::filesystem::path const& path)
{
    auto database = Database::open(path, Database::Mode::ReadWrite);
    if (!database)
        return std::unexpected(database.error());
    if (auto created = database->execute(schema); !created)
        return std::unexpected("cannot prepare the catalogue " + path.string() + ": " + created.error());

    auto statements = std::make_unique<Statements>();
    std::string error;
    auto prepare = [&](Statement& statement, std::string_view sql) {
        if (!error.empty())
            return;
        if (auto prepared = database->prepare(sql))
            statement = std::move(*prepared);
        else
            error = prepared.error();
    };
    prepare(statements->find_artist, "SELECT id FROM artists WHERE name_key = ?");
    prepare(statements->insert_artist, "INSERT INTO artists (name, name_key) VALUES (?, ?)");
    prepare(statements->insert_song,
        "INSERT INTO songs (artist_id, title, title_key, length_seconds, form, signature, lyric, source) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (source, form) DO UPDATE SET artist_id = excluded.artist_id, "
        "title = excluded.title, title_key = excluded.title_key, length_seconds = excluded.length_seconds, "
        "signature = excluded.signature, lyric = excluded.lyric RETURNING id");
    prepare(statements->by_signature, "SELECT id FROM songs WHERE signature = ? AND form = 2 ORDER BY id LIMIT 1");
    prepare(statements->find_songs_by_title,
        select_songs("WHERE songs.title_key = ? AND songs.form = ? ORDER BY songs.id LIMIT ?"));
    prepare(statements->find_songs_by_artist_and_title,
        select_songs(
            "WHERE songs.title_key = ? AND artists.name_key = ? AND songs.form = ? ORDER BY songs.id LIMIT ?"));
    prepare(statements->song_by_id, select_songs("WHERE songs.id = ? AND songs.form = ?"));
    prepare(statements->find_artists,
        "SELECT id, name FROM artists WHERE instr(name_key, ?) > 0 AND EXISTS "
        "(SELECT 1 FROM songs WHERE songs.artist_id = artists.id AND songs.form = ?) ORDER BY name_key LIMIT ?");
    prepare(statements->artist_songs,
        select_songs("WHERE songs.artist_id = ? AND instr(songs.title_key, ?) > 0 AND songs.form = ? "
                     "ORDER BY songs.title_key, songs.id LIMIT ?"));
    prepare(statements->any_song,
        select_songs("WHERE songs.title_key = ? AND artists.name_key = ? ORDER BY songs.form, songs.id LIMIT 1"));
    prepare(statements->count_ping,
        "INSERT INTO pings (path, count) VALUES (?, 1) ON CONFLICT (path) DO UPDATE SET count = count + 1");
    prepare(statements->ping_counts, "SELECT path, count FROM pings ORDER BY path");
    prepare(statements->song_count, "SELECT count(*) FROM songs");
    if (!error.empty())
        return std::unexpected("cannot prepare the catalogue's queries: " + error);

    Catalogue catalogue(std::move(*database));
    catalogue.m_statements = std::move(statements);
    return catalogue;
}

Catalogue::Catalogue(Database database)
    : m_database(std::move(database))
{ }

Catalogue::Catalogue(Catalogue&&) noexcept = default;
Catalogue::~Catalogue() = default;

std::expected<void, std::string> Catalogue::begin()
{
    return m_database.execute("BEGIN IMMEDIATE");
}

std::expected<void, std::string> Catalogue::commit()
{
    return m_database.execute("COMMIT");
}

std::expected<std::int64_t, std::string> Catalogue::artist_id(std::string_view name)
{
    std::string const key = name_key(name);
    Statement& find = m_statements->find_artist;
    find.bind(key);
    if (find.step()) {
        std::int64_t const id = find.integer(0);
        find.reset();
        return id;
    }
    find.reset();
    if (auto inserted = m_statements->insert_artist.bind(name).bind(key).run(); !inserted)
        return std::unexpected(inserted.error());
    return m_database.last_insert_id();
}

std::expected<std::int64_t, std::string> Catalogue::add_song(NewSong const& song)
{
    auto const artist = artist_id(song.artist);
    if (!artist)
        return std::unexpected(artist.error());
    Statement& insert = m_statements->insert_song;
    insert.bind(*artist)
        .bind(song.title)
        .bind(name_key(song.title))
        .bind(std::int64_t { song.length_seconds })
        .bind(std::int64_t { static_cast<int>(song.form) })
        .bind_optional(song.signature ? std::optional<std::string_view>(*song.signature) : std::nullopt)
        .bind(song.lyric)
        .bind(song.source);
    if (!insert.step()) {
        std::string const message = insert.error();
        insert.reset();
        return std::unexpected(message);
    }
    std::int64_t const id = insert.integer(0);
    insert.step(); // finishes the statement
    insert.reset();
    return id;
}

std::vector<Song> Catalogue::songs(Statement& statement)
{
    std::vector<Song> found;
    while (statement.step())
        found.push_back({ statement.integer(0), statement.integer(1), statement.text(2), statement.text(3),
            static_cast<int>(statement.integer(4)), statement.text(5) });
    statement.reset();
    return found;
}

std::optional<std::int64_t> Catalogue::song_by_signature(std::string_view signature)
{
    Statement& find = m_statements->by_signature;
    find.bind(signature);
    std::optional<std::int64_t> id;
    if (find.step())
        id = find.integer(0);
    find.reset();
    return id;
}

std::vector<Song> Catalogue::find_songs(std::string_view artist, std::string_view title, Form form, int limit)
{
    std::int64_t const form_code = static_cast<int>(form);
    if (name_key(artist).empty()) {
        Statement& find = m_statements->find_songs_by_title;
        find.bind(name_key(title)).bind(form_code).bind(std::int64_t { limit });
        return songs(find);
    }
    Statement& find = m_statements->find_songs_by_artist_and_title;
    find.bind(name_key(title)).bind(name_key(artist)).bind(form_code).bind(std::int64_t { limit });
    return songs(find);
}

std::optional<Song> Catalogue::song(std::int64_t id, Form form)
{
    Statement& find = m_statements->song_by_id;
    find.bind(id).bind(std::int64_t { static_cast<int>(form) });
    auto found = songs(find);
    return found.empty() ? std::nullopt : std::optional<Song>(std::move(found.front()));
}

std::vector<Artist> Catalogue::find_artists(std::string_view text, Form form, int limit)
{
    Statement& find = m_statements->find_artists;
    find.bind(name_key(text)).bind(std::int64_t { static_cast<int>(form) }).bind(std::int64_t { limit });
    std::vector<Artist> found;
    while (find.step())
        found.push_back({ find.integer(0), find.text(1) });
    find.reset();
    return found;
}

std::vector<Song> Catalogue::artist_songs(std::int64_t artist_id, std::string_view title, Form form, int limit)
{
    Statement& find = m_statements->artist_songs;
    find.bind(artist_id)
        .bind(name_key(title))
        .bind(std::int64_t { static_cast<int>(form) })
        .bind(std::int64_t { limit });
    return songs(find);
}

std::optional<Song> Catalogue::any_song(std::string_view artist, std::string_view title)
{
    Statement& find = m_statements->any_song;
    find.bind(name_key(title)).bind(name_key(artist));
    auto found = songs(find);
    return found.empty() ? std::nullopt : std::optional<Song>(std::move(found.front()));
}

std::expected<void, std::string> Catalogue::count_ping(std::string_view path)
{
    return m_statements->count_ping.bind(path).run();
}

std::vector<std::pair<std::string, std::int64_t>> Catalogue::ping_counts()
{
    Statement& read = m_statements->ping_counts;
    std::vector<std::pair<std::string, std::int64_t>> counts;
    while (read.step())
        counts.emplace_back(read.text(0), read.integer(1));
    read.reset();
    return counts;
}

std::int64_t Catalogue::song_count()
{
    Statement& read = m_statements->song_count;
    std::int64_t count = 0;
    if (read.step())
        count = read.integer(0);
    read.reset();
    return count;
}

} // namespace velmora::lyricsd
