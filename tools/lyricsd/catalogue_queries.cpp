/*
 * Builds each Query's SQL text, the same in both dialects except for the substring test, and
 * prepares every query on a connection under the Query's numeric value, the index that access::run
 * passes to name the statement. Parameters are positional ($1, $2, ...), so each caller's list of
 * values must follow the order written here. The incoming_songs statements reproduce, as set-based
 * statements over one batch ordered by seq, what adding its songs one by one would leave.
 */
#include "tools/lyricsd/catalogue_queries.h"

namespace velmora::lyricsd {
namespace {

// Column order is what songs_of reads; the trailing space lets a WHERE clause be appended
// directly.
constexpr char song_columns[]
    = "SELECT songs.id, songs.artist_id, artists.name, songs.title, songs.length_seconds, songs.lyric FROM songs "
      "JOIN artists ON artists.id = songs.artist_id ";

// On a clash of (source, form), every stored column except the two key columns takes the new row's
// value.
constexpr char song_update[] = "ON CONFLICT (source, form) DO UPDATE SET artist_id = excluded.artist_id, "
                               "title = excluded.title, title_key = excluded.title_key, "
                               "length_seconds = excluded.length_seconds, signature = excluded.signature, "
                               "lyric = excluded.lyric";

// Column order is what pending_of reads by index, shared by the three contribution selects.
constexpr char contribution_columns[]
    = "id, uploader, song_key, artist, title, length_seconds, form, signature, lyric, received";

// Whether the key column holds the key given as the value: the one text function the dialects
// name differently.
std::string contains(Dialect dialect, std::string_view column, std::string_view value)
{
    // For example, contains(Dialect::Postgres, "name_key", "$1") gives "strpos(name_key, $1) > 0".
    return (dialect == Dialect::Postgres ? "strpos(" : "instr(") + std::string(column) + ", " + std::string(value)
        + ") > 0";
}

} // namespace

// Query::Count, and any value without a case, gives an empty string.
std::string query_sql(Query query, Dialect dialect)
{
    using namespace std::string_literals;
    switch (query) {
    case Query::FindArtist:
        return "SELECT id FROM artists WHERE name_key = $1";
    case Query::InsertArtist:
        // Returns no row on a key conflict; artist_id then looks the key up again.
        return "INSERT INTO artists (name, name_key) VALUES ($1, $2) ON CONFLICT (name_key) DO NOTHING RETURNING id";
    case Query::UpdateSong:
        // A song already stored keeps its id (PostgreSQL would spend one on a conflicting insert).
        return "UPDATE songs SET artist_id = $1, title = $2, title_key = $3, length_seconds = $4, signature = $5, "
               "lyric = $6 WHERE source = $7 AND form = $8 RETURNING id";
    case Query::InsertSong:
        return "INSERT INTO songs (artist_id, title, title_key, length_seconds, form, signature, lyric, source) "
               "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) "s
            + song_update + " RETURNING id";
    case Query::SongBySignature:
        // Only songs with form code 2 qualify; the lowest id wins when several share the
        // signature.
        return "SELECT id FROM songs WHERE signature = $1 AND form = 2 ORDER BY id LIMIT 1";
    case Query::SongsByTitle:
        return song_columns + "WHERE songs.title_key = $1 AND songs.form = $2 ORDER BY songs.id LIMIT $3"s;
    case Query::SongsByArtistAndTitle:
        return song_columns
            + "WHERE songs.title_key = $1 AND artists.name_key = $2 AND songs.form = $3 ORDER BY songs.id LIMIT $4"s;
    case Query::SongById:
        return song_columns + "WHERE songs.id = $1 AND songs.form = $2"s;
    case Query::FindArtists:
        // A substring test on the key, limited to artists that have at least one song of form $2.
        return "SELECT id, name FROM artists WHERE " + contains(dialect, "name_key", "$1")
            + " AND EXISTS (SELECT 1 FROM songs WHERE songs.artist_id = artists.id AND songs.form = $2) "
              "ORDER BY name_key LIMIT $3";
    case Query::ArtistSongs:
        return song_columns + "WHERE songs.artist_id = $1 AND "s + contains(dialect, "songs.title_key", "$2")
            + " AND songs.form = $3 ORDER BY songs.title_key, songs.id LIMIT $4";
    case Query::AnySong:
        // Ordering by form code first makes the lowest code win whenever both forms exist.
        return song_columns
            + "WHERE songs.title_key = $1 AND artists.name_key = $2 ORDER BY songs.form, songs.id LIMIT 1"s;
    case Query::CountPing:
        // The first ping of a path inserts a count of 1; each later one adds 1.
        return "INSERT INTO pings (path, count) VALUES ($1, 1) ON CONFLICT (path) DO UPDATE SET count = pings.count + "
               "1";
    case Query::PingCounts:
        return "SELECT path, count FROM pings ORDER BY path";
    case Query::SongCount:
        return "SELECT count(*) FROM songs";

    case Query::ClearIncoming:
        return "DELETE FROM incoming_songs";
    case Query::InsertIncomingArtists:
        // The first spelling of each artist's key, in the order the songs came.
        return "INSERT INTO artists (name, name_key) SELECT artist, artist_key FROM incoming_songs AS incoming "
               "WHERE seq IN (SELECT min(seq) FROM incoming_songs GROUP BY artist_key) "
               "AND NOT EXISTS (SELECT 1 FROM artists WHERE artists.name_key = incoming.artist_key) ORDER BY seq "
               "ON CONFLICT (name_key) DO NOTHING";
    case Query::UpdateIncomingSongs:
        // For each (source, form), only the row with the highest seq writes. For example, when seq
        // 0 and seq 3 share a source and form, seq 3's values are stored. The artist join always
        // succeeds, because InsertIncomingArtists ran first.
        return "UPDATE songs SET artist_id = artists.id, title = incoming.title, title_key = incoming.title_key, "
               "length_seconds = incoming.length_seconds, signature = incoming.signature, lyric = incoming.lyric "
               "FROM incoming_songs AS incoming JOIN artists ON artists.name_key = incoming.artist_key "
               "WHERE songs.source = incoming.source AND songs.form = incoming.form "
               "AND incoming.seq IN (SELECT max(seq) FROM incoming_songs GROUP BY source, form)";
    // The NOT EXISTS test sees songs as UpdateIncomingSongs left them, so groups already stored
    // are skipped here.
    case Query::InsertIncomingSongs:
        // Of the songs with one source and form, the last one's values at the first one's place,
        // as adding them one by one would leave them.
        return "INSERT INTO songs (artist_id, title, title_key, length_seconds, form, signature, lyric, source) "
               "SELECT artists.id, incoming.title, incoming.title_key, incoming.length_seconds, incoming.form, "
               "incoming.signature, incoming.lyric, incoming.source FROM "
               "(SELECT min(seq) AS first_seq, max(seq) AS last_seq FROM incoming_songs GROUP BY source, form) "
               "AS grouped JOIN incoming_songs AS incoming ON incoming.seq = grouped.last_seq "
               "JOIN artists ON artists.name_key = incoming.artist_key "
               "WHERE NOT EXISTS (SELECT 1 FROM songs WHERE songs.source = incoming.source AND songs.form = "
               "incoming.form) "
               "ORDER BY grouped.first_seq "s
            + song_update;

    // The casts give each parameter a fixed type, since a SELECT list has no target column to take
    // one from. $10 is the uploader limit and $11 the total limit, which offer binds in that
    // order.
    case Query::OfferContribution:
        // Stored only below both limits, and only as the one entry of its uploader for the song.
        // (The conflict clause serves only a race: a refused offer never spends an id.)
        return "INSERT INTO contributions (uploader, song_key, artist, title, length_seconds, form, signature, lyric, "
               "received) SELECT CAST($1 AS TEXT), CAST($2 AS TEXT), CAST($3 AS TEXT), CAST($4 AS TEXT), "
               "CAST($5 AS INTEGER), CAST($6 AS INTEGER), CAST($7 AS TEXT), CAST($8 AS TEXT), CAST($9 AS BIGINT) "
               "WHERE NOT EXISTS (SELECT 1 FROM contributions WHERE uploader = $1 AND song_key = $2) "
               "AND (SELECT count(*) FROM contributions WHERE uploader = $1) < $10 "
               "AND (SELECT count(*) FROM contributions) < $11 "
               "ON CONFLICT (uploader, song_key) DO NOTHING RETURNING id";
    case Query::ContributionConflicts:
        // One row of two counts: column 0 is this uploader's entries for this song, column 1 all
        // of this uploader's entries.
        return "SELECT (SELECT count(*) FROM contributions WHERE uploader = $1 AND song_key = $2), "
               "(SELECT count(*) FROM contributions WHERE uploader = $1)";
    case Query::PendingContributions:
        return "SELECT "s + contribution_columns + " FROM contributions ORDER BY id LIMIT $1";
    case Query::PendingContribution:
        return "SELECT "s + contribution_columns + " FROM contributions WHERE id = $1";
    case Query::TakeContribution:
        // Deletes and returns the row in one statement, so, of two callers, only one gets it back;
        // accept and reject both use this.
        return "DELETE FROM contributions WHERE id = $1 RETURNING "s + contribution_columns;
    // Count only marks the number of queries and has no statement.
    case Query::Count:
        break;
    }
    return {};
}

Stored<void> prepare_queries(SqlConnection& connection)
{
    // Index n is the Query value that run later passes; the loop stops before Count, and the first
    // failure ends it.
    for (std::size_t n = 0; n < static_cast<std::size_t>(Query::Count); ++n)
        if (auto prepared = connection.prepare(n, query_sql(static_cast<Query>(n), connection.dialect())); !prepared)
            return std::unexpected("cannot prepare the catalogue's queries: " + prepared.error());
    return {};
}

} // namespace velmora::lyricsd
