#pragma once
// lyricsd's catalogue: artists, songs with their lyrics and signatures, the counters of the
// statistics pings and the contributions waiting for acceptance, in a SQLite file (the default)
// or a PostgreSQL database. Both stores hold the same tables (catalogue_schema.h) and answer
// every query the same way (catalogue_queries.h); the catalogue runs them through a pool of
// connections (connection_pool.h), so any number of server threads may call it at once.
//
// Names are matched by key: ASCII letters folded to lower case and spaces removed, because
// the player drops the spaces of the names it sends. Keys compare as bytes in both stores.
//
// Every method says why it failed when the store fails (a lost server, a full disk); a search
// text that is not UTF-8 finds nothing rather than failing.

#include "tools/lyricsd/contribution.h"
#include "tools/lyricsd/sql_connection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::lyricsd {

class ConnectionPool;

struct Song {
    std::int64_t id { 0 };
    std::int64_t artist_id { 0 };
    std::string artist;
    std::string title;
    int length_seconds { 0 };
    std::string lyric;
};

struct Artist {
    std::int64_t id { 0 };
    std::string name;
};

// The key names are matched by.
std::string name_key(std::string_view);

// Why the catalogue would refuse a song (a text that is not UTF-8 or holds a NUL byte), or
// nothing when it takes it.
std::optional<std::string> unstorable_song(NewSong const&);

struct CatalogueOptions {
    std::size_t connections { 8 }; // at most this many open at once
};

class Catalogue {
public:
    // A location "postgresql://..." or "postgres://..." is a PostgreSQL connection URI; anything
    // else is the path of a SQLite file, created when missing. The tables are created or upgraded.
    static Stored<Catalogue> open(std::string const& location, CatalogueOptions = {});
    static bool names_postgres(std::string_view location);

    Catalogue(Catalogue&&) noexcept;
    Catalogue& operator=(Catalogue&&) noexcept;
    ~Catalogue();

    Dialect dialect() const { return m_dialect; }

    // Adds a song; a song with the same source and form replaces the one stored.
    Stored<std::int64_t> add_song(NewSong const&);
    // Adds songs in one transaction, in order, as add_song would one by one (the same ids): all
    // of them or, on an error, none.
    Stored<void> add_songs(std::span<NewSong const>);

    // A word-timed song with this signature (uppercase hexadecimal).
    Stored<std::optional<std::int64_t>> song_by_signature(std::string_view signature);
    // Songs of the form whose title key equals the title's, and (when the artist is not
    // empty) whose artist key equals the artist's; at most limit, in id order.
    Stored<std::vector<Song>> find_songs(std::string_view artist, std::string_view title, Form, int limit);
    Stored<std::optional<Song>> song(std::int64_t id, Form);
    // Artists with songs of the form whose key contains the text's key.
    Stored<std::vector<Artist>> find_artists(std::string_view text, Form, int limit);
    // Songs of one artist whose title key contains the text's key (all when it is empty).
    Stored<std::vector<Song>> artist_songs(std::int64_t artist_id, std::string_view title, Form, int limit);
    // The first song of any form with this artist and title, line-timed preferred.
    Stored<std::optional<Song>> any_song(std::string_view artist, std::string_view title);

    Stored<void> count_ping(std::string_view path);
    Stored<std::vector<std::pair<std::string, std::int64_t>>> ping_counts();
    Stored<std::int64_t> song_count();

    // Contributions (contribution.h): an offer is kept as pending when its uploader has no
    // other pending for the song and both limits allow it.
    Stored<Offer> offer(Contribution const&, ContributionLimits);
    Stored<std::vector<PendingContribution>> pending(int limit);
    Stored<std::optional<PendingContribution>> pending_one(std::int64_t id);
    // Moves a pending contribution into the catalogue: the song's id, or nothing when no
    // contribution is pending under that id (accepted or rejected already).
    Stored<std::optional<std::int64_t>> accept(std::int64_t id);
    // Drops a pending contribution; false when none has that id.
    Stored<bool> reject(std::int64_t id);

private:
    Catalogue(std::unique_ptr<ConnectionPool>, Dialect);

    std::unique_ptr<ConnectionPool> m_pool;
    Dialect m_dialect;
};

} // namespace velmora::lyricsd
