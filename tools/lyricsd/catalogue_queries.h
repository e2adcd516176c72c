#pragma once
// Every statement the catalogue runs, written once for both dialects with $1, $2, ... for its
// values (SQLite numbers those in order of first use, as the texts here use them). Each
// connection prepares them all when it opens.

#include "tools/lyricsd/sql_connection.h"

#include <string>

namespace velmora::lyricsd {

enum class Query : std::size_t {
    FindArtist,
    InsertArtist,
    UpdateSong,
    InsertSong,
    SongBySignature,
    SongsByTitle,
    SongsByArtistAndTitle,
    SongById,
    FindArtists,
    ArtistSongs,
    AnySong,
    CountPing,
    PingCounts,
    SongCount,
    // Bulk loads through the temporary table incoming_songs.
    ClearIncoming,
    InsertIncomingArtists,
    UpdateIncomingSongs,
    InsertIncomingSongs,
    // Contributions.
    OfferContribution,
    ContributionConflicts,
    PendingContributions,
    PendingContribution,
    TakeContribution,
    Count, // not a statement: the number of them
};

std::string query_sql(Query, Dialect);

// Prepares every statement on a new connection.
Stored<void> prepare_queries(SqlConnection&);

} // namespace velmora::lyricsd
