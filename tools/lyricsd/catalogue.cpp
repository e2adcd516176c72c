/*
 * Stores and looks up songs, artists and ping counters through a pool of SQL connections, in
 * whichever of the two dialects the location names. open upgrades the schema on a first
 * connection, readies it (set-up, then prepared statements) and hands it to the pool, with a
 * factory that readies every later connection the same way. Each public method folds names into
 * keys and checks its text before leasing a connection, then runs prepared queries by Query number
 * through with_connection. Writes go through access::add_song inside a transaction; add_songs
 * loads a whole batch into incoming_songs and lets set-based statements merge it.
 */
#include "tools/lyricsd/catalogue.h"

#include "tools/lyricsd/catalogue_access.h"
#include "tools/lyricsd/catalogue_schema.h"
#include "tools/lyricsd/postgres_connection.h"
#include "tools/lyricsd/sqlite_connection.h"
#include "tools/lyricsd/text_checks.h"

#include <array>

namespace velmora::lyricsd {
namespace {

using access::run;
using access::with_connection;

// The wait handed to the connection pool at open, converted there to 10000 milliseconds.
constexpr auto connection_wait = std::chrono::seconds(10);

// The enumerator's integer value, which is what the form columns hold; it is returned as int64 so
// that it binds as an integer SqlValue.
std::int64_t form_code(Form form)
{
    return static_cast<int>(form);
}

// Reads rows positionally, in song_columns' order (id, artist_id, artist name, title,
// length_seconds, lyric), so any query passed here must select exactly that order; the length is
// narrowed to int.
std::vector<Song> songs_of(SqlRows const& rows)
{
    std::vector<Song> songs;
    songs.reserve(rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row)
        songs.push_back({ rows.integer(row, 0), rows.integer(row, 1), rows.text(row, 2), rows.text(row, 3),
            static_cast<int>(rows.integer(row, 4)), rows.text(row, 5) });
    return songs;
}

// The first row as a Song, or nothing when the query returned no rows.
std::optional<Song> first_song(SqlRows const& rows)
{
    auto songs = songs_of(rows);
    return songs.empty() ? std::nullopt : std::optional<Song>(std::move(songs.front()));
}

// Finds the artist by key, or adds it under the given spelling. The insert's ON CONFLICT DO
// NOTHING returns no row when another writer took the key between the two statements, so the loop
// looks the key up once more. Example: after "The Band" is stored, "the band" folds to the same
// key "theband", so it gets the first artist's id and the stored name keeps the first spelling.
Stored<std::int64_t> artist_id(SqlConnection& connection, std::string_view name)
{
    std::string const key = name_key(name);
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto found = run(connection, Query::FindArtist, { key });
        if (!found)
            return std::unexpected(found.error());
        if (!found->empty())
            return found->integer(0, 0);
        // Another process may add the artist between the two statements: then it is found again.
        auto inserted = run(connection, Query::InsertArtist, { name, key });
        if (!inserted)
            return std::unexpected(inserted.error());
        // A returned row is the new artist's id; an empty result means a conflict, and the next
        // round finds the other writer's row.
        if (!inserted->empty())
            return inserted->integer(0, 0);
    }
    // Reached only when, in both rounds, the lookup found nothing and the insert returned no row.
    return std::unexpected("the artist " + std::string(name) + " is neither found nor added");
}

Stored<std::unique_ptr<SqlConnection>> open_connection(std::string const& location, bool postgres)
{
    return postgres ? PostgresConnection::open(location) : SqliteConnection::open(location);
}

// A new connection of the pool: its temporary table made and its statements prepared.
Stored<std::unique_ptr<SqlConnection>> ready(Stored<std::unique_ptr<SqlConnection>> connection)
{
    // A failed open passes through unchanged.
    if (!connection)
        return connection;
    // The set-up runs first, because the statements prepared next may name the table it makes.
    if (auto set_up = set_up_connection(**connection); !set_up)
        return std::unexpected(set_up.error());
    if (auto prepared = prepare_queries(**connection); !prepared)
        return std::unexpected(prepared.error());
    return connection;
}

} // namespace

// Removes spaces and tabs and lowers only ASCII A to Z, leaving every other byte as it is,
// including UTF-8 sequences. For example, "AC / DC" becomes "ac/dc". A name made only of blanks
// gives an empty key, which find_songs reads as "any artist".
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

std::optional<std::string> unstorable_song(NewSong const& song)
{
    // The four required texts share one message; the signature is checked only when present.
    for (std::string_view const text : { std::string_view(song.artist), std::string_view(song.title),
             std::string_view(song.lyric), std::string_view(song.source) })
        if (!is_storable_text(text))
            return "its artist, title, lyric or source is not UTF-8 text or holds a NUL byte";
    if (song.signature && !is_storable_text(*song.signature))
        return "its signature is not UTF-8 text or holds a NUL byte";
    return std::nullopt;
}

// Validates the song, resolves its artist, then writes it by (source, form). UpdateSong runs
// first, so an existing row keeps its id and returns it. InsertSong runs only when nothing
// matched; its conflict clause covers another writer inserting the same source and form in
// between. The two statements bind their parameters in different orders: form is the last value of
// the update but the fifth value of the insert.
Stored<std::int64_t> access::add_song(SqlConnection& connection, NewSong const& song)
{
    if (auto const problem = unstorable_song(song))
        return std::unexpected(*problem);
    auto const artist = artist_id(connection, song.artist);
    if (!artist)
        return std::unexpected(artist.error());
    std::string const title_key = name_key(song.title);
    SqlValue const signature = optional_text(song.signature);
    auto updated = run(connection, Query::UpdateSong,
        { *artist, song.title, title_key, std::int64_t { song.length_seconds }, signature, song.lyric, song.source,
            form_code(song.form) });
    if (!updated)
        return std::unexpected(updated.error());
    // The update returned a row, so the song already existed and has been overwritten in place.
    if (!updated->empty())
        return updated->integer(0, 0);
    auto inserted = run(connection, Query::InsertSong,
        { *artist, song.title, title_key, std::int64_t { song.length_seconds }, form_code(song.form), signature,
            song.lyric, song.source });
    if (!inserted)
        return std::unexpected(inserted.error());
    // The insert returned no row, so no id exists to report.
    if (inserted->empty())
        return std::unexpected("\"" + song.title + "\" was not stored");
    return inserted->integer(0, 0);
}

bool Catalogue::names_postgres(std::string_view location)
{
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

// The first connection upgrades the schema before it is readied, so its statements are prepared
// against the upgraded tables. A schema error is prefixed with the SQLite path, or with a fixed
// label for PostgreSQL.
Stored<Catalogue> Catalogue::open(std::string const& location, CatalogueOptions options)
{
    bool const postgres = names_postgres(location);
    auto first = open_connection(location, postgres);
    if (!first)
        return std::unexpected(first.error());
    if (auto upgraded = upgrade_schema(**first); !upgraded)
        return std::unexpected(
            (postgres ? std::string("the PostgreSQL catalogue: ") : location + ": ") + upgraded.error());
    first = ready(std::move(first));
    if (!first)
        return std::unexpected(first.error());
    // The factory captures location and postgres by value, so the pool can open and ready
    // connections after open has returned; the first connection becomes the pool's first member.
    auto pool = std::make_unique<ConnectionPool>(
        [location, postgres] { return ready(open_connection(location, postgres)); }, std::move(*first),
        options.connections, std::chrono::duration_cast<std::chrono::milliseconds>(connection_wait));
    return Catalogue(std::move(pool), postgres ? Dialect::Postgres : Dialect::Sqlite);
}

Catalogue::Catalogue(std::unique_ptr<ConnectionPool> pool, Dialect dialect)
    : m_pool(std::move(pool))
    , m_dialect(dialect)
{ }

// These are defaulted here rather than in the header, because ConnectionPool is only
// forward-declared there, and unique_ptr needs the complete type to destroy it.
Catalogue::Catalogue(Catalogue&&) noexcept = default;
Catalogue& Catalogue::operator=(Catalogue&&) noexcept = default;
Catalogue::~Catalogue() = default;

// One transaction covers both the artist insert and the song write, so they commit or roll back
// together. On a lost connection, with_connection may run the whole transaction again on a new
// one.
Stored<std::int64_t> Catalogue::add_song(NewSong const& song)
{
    return with_connection(*m_pool, [&](SqlConnection& connection) {
        return access::in_transaction(connection, [&] { return access::add_song(connection, song); });
    });
}

Stored<void> Catalogue::add_songs(std::span<NewSong const> songs)
{
    // An empty batch succeeds without leasing a connection.
    if (songs.empty())
        return {};
    // The column order of each loaded row. seq is the song's index in the span, which the merge
    // statements use to choose the first or the last song of a group.
    constexpr std::array<std::string_view, 10> columns { "seq", "artist", "artist_key", "title", "title_key",
        "length_seconds", "form", "signature", "lyric", "source" };
    // Each key is computed once: index 2n holds song n's artist key and 2n + 1 its title key.
    std::vector<std::string> keys;
    keys.reserve(songs.size() * 2);
    std::vector<SqlValue> values;
    values.reserve(songs.size() * columns.size());
    // Every song is checked before any value is built or loaded, so one bad song rejects the whole
    // batch.
    for (std::size_t n = 0; n < songs.size(); ++n) {
        NewSong const& song = songs[n];
        if (auto const problem = unstorable_song(song))
            return std::unexpected(*problem);
        keys.push_back(name_key(song.artist));
        keys.push_back(name_key(song.title));
    }
    for (std::size_t n = 0; n < songs.size(); ++n) {
        NewSong const& song = songs[n];
        // Values are flat and row-major: song n's ten values start at index 10n, in the order of
        // columns.
        values.insert(values.end(),
            { static_cast<std::int64_t>(n), song.artist, keys[2 * n], song.title, keys[2 * n + 1],
                std::int64_t { song.length_seconds }, form_code(song.form), access::optional_text(song.signature),
                song.lyric, song.source });
    }
    return with_connection(*m_pool, [&](SqlConnection& connection) {
        // Runs a prepared query that takes no parameters, keeping only its success or error.
        auto step = [&](Query query) -> Stored<void> {
            if (auto done = run(connection, query); !done)
                return std::unexpected(done.error());
            return {};
        };
        return access::in_transaction(connection, [&]() -> Stored<void> {
            // The table is cleared before the load and again after the merge, so the merge sees
            // only this batch and the table is empty at commit.
            if (auto cleared = step(Query::ClearIncoming); !cleared)
                return cleared;
            if (auto loaded = connection.load("incoming_songs", columns, values); !loaded)
                return loaded;
            // The order matters. Artists come first, so the two song statements' joins on
            // artists.name_key find every batch artist. The update comes before the insert, so
            // existing songs keep their ids and the insert skips them.
            for (Query const query : { Query::InsertIncomingArtists, Query::UpdateIncomingSongs,
                     Query::InsertIncomingSongs, Query::ClearIncoming })
                if (auto done = step(query); !done)
                    return done;
            return {};
        });
    });
}

Stored<std::optional<std::int64_t>> Catalogue::song_by_signature(std::string_view signature)
{
    // A signature that is not storable text finds nothing rather than failing.
    if (!is_storable_text(signature))
        return std::nullopt;
    return with_connection(*m_pool, [&](SqlConnection& connection) -> Stored<std::optional<std::int64_t>> {
        auto found = run(connection, Query::SongBySignature, { signature });
        if (!found)
            return std::unexpected(found.error());
        // The query returns at most one row: the lowest id among form-2 songs with this signature.
        return found->empty() ? std::nullopt : std::optional(found->integer(0, 0));
    });
}

Stored<std::vector<Song>> Catalogue::find_songs(std::string_view artist, std::string_view title, Form form, int limit)
{
    std::string const title_key = name_key(title);
    std::string const artist_key = name_key(artist);
    // The keys are checked after folding. An empty artist key selects the title-only query; for
    // example, an artist of " " searches by title alone.
    if (!is_storable_text(title_key) || !is_storable_text(artist_key))
        return std::vector<Song> {};
    return with_connection(*m_pool, [&](SqlConnection& connection) -> Stored<std::vector<Song>> {
        auto found = artist_key.empty()
            ? run(connection, Query::SongsByTitle, { title_key, form_code(form), std::int64_t { limit } })
            : run(connection, Query::SongsByArtistAndTitle,
                { title_key, artist_key, form_code(form), std::int64_t { limit } });
        if (!found)
            return std::unexpected(found.error());
        return songs_of(*found);
    });
}

Stored<std::optional<Song>> Catalogue::song(std::int64_t id, Form form)
{
    return with_connection(*m_pool, [&](SqlConnection& connection) -> Stored<std::optional<Song>> {
        // The form is part of the match, so an id that belongs to another form gives nothing.
        auto found = run(connection, Query::SongById, { id, form_code(form) });
        if (!found)
            return std::unexpected(found.error());
        return first_song(*found);
    });
}

Stored<std::vector<Artist>> Catalogue::find_artists(std::string_view text, Form form, int limit)
{
    std::string const key = name_key(text);
    if (!is_storable_text(key))
        return std::vector<Artist> {};
    return with_connection(*m_pool, [&](SqlConnection& connection) -> Stored<std::vector<Artist>> {
        // Matches artists whose key contains the text's key and who have at least one song of this
        // form, ordered by key.
        auto found = run(connection, Query::FindArtists, { key, form_code(form), std::int64_t { limit } });
        if (!found)
            return std::unexpected(found.error());
        std::vector<Artist> artists;
        for (std::size_t row = 0; row < found->size(); ++row)
            artists.push_back({ found->integer(row, 0), found->text(row, 1) });
        return artists;
    });
}

Stored<std::vector<Song>> Catalogue::artist_songs(std::int64_t artist_id, std::string_view title, Form form, int limit)
{
    std::string const key = name_key(title);
    if (!is_storable_text(key))
        return std::vector<Song> {};
    return with_connection(*m_pool, [&](SqlConnection& connection) -> Stored<std::vector<Song>> {
        // Returns this artist's songs whose title key contains the text's key, ordered by title
        // key and then id.
        auto found = run(connection, Query::ArtistSongs, { artist_id, key, form_code(form), std::int64_t { limit } });
        if (!found)
            return std::unexpected(found.error());
        return songs_of(*found);
    });
}

Stored<std::optional<Song>> Catalogue::any_song(std::string_view artist, std::string_view title)
{
    std::string const title_key = name_key(title);
    std::string const artist_key = name_key(artist);
    if (!is_storable_text(title_key) || !is_storable_text(artist_key))
        return std::nullopt;
    return with_connection(*m_pool, [&](SqlConnection& connection) -> Stored<std::optional<Song>> {
        // Every form is allowed; the query orders by form code and then id, and first_song keeps
        // the top row.
        auto found = run(connection, Query::AnySong, { title_key, artist_key });
        if (!found)
            return std::unexpected(found.error());
        return first_song(*found);
    });
}

Stored<void> Catalogue::count_ping(std::string_view path)
{
    // Unlike the lookups, a path that is not storable text is an error, since nothing could be
    // counted.
    if (!is_storable_text(path))
        return std::unexpected("a ping path that is no text");
    return with_connection(*m_pool, [&](SqlConnection& connection) -> Stored<void> {
        if (auto counted = run(connection, Query::CountPing, { path }); !counted)
            return std::unexpected(counted.error());
        return {};
    });
}

Stored<std::vector<std::pair<std::string, std::int64_t>>> Catalogue::ping_counts()
{
    using Counts = std::vector<std::pair<std::string, std::int64_t>>;
    return with_connection(*m_pool, [&](SqlConnection& connection) -> Stored<Counts> {
        // Each row holds a path and its count, ordered by path.
        auto found = run(connection, Query::PingCounts);
        if (!found)
            return std::unexpected(found.error());
        Counts counts;
        for (std::size_t row = 0; row < found->size(); ++row)
            counts.emplace_back(found->text(row, 0), found->integer(row, 1));
        return counts;
    });
}

Stored<std::int64_t> Catalogue::song_count()
{
    return with_connection(*m_pool, [&](SqlConnection& connection) -> Stored<std::int64_t> {
        auto found = run(connection, Query::SongCount);
        if (!found)
            return std::unexpected(found.error());
        // count(*) always yields exactly one row, so row 0 exists even for an empty table.
        return found->integer(0, 0);
    });
}

} // namespace velmora::lyricsd
