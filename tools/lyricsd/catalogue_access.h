#pragma once
// How the catalogue's methods reach their store: a connection from the pool (tried once more
// on a new connection when the first was lost), statements by name, transactions, and the
// steps that several methods share. For catalogue*.cpp only.

#include "tools/lyricsd/catalogue.h"
#include "tools/lyricsd/catalogue_queries.h"
#include "tools/lyricsd/connection_pool.h"

#include <initializer_list>
#include <type_traits>

namespace velmora::lyricsd::access {

template<class Work>
auto with_connection(ConnectionPool& pool, Work&& work) -> std::invoke_result_t<Work&, SqlConnection&>
{
    for (int attempt = 0;; ++attempt) {
        auto lease = pool.lease();
        if (!lease)
            return std::unexpected(lease.error());
        auto result = work(**lease);
        // A connection lost before or during the work (a restarted server) gets one more chance.
        if (result || (*lease)->healthy() || attempt > 0)
            return result;
    }
}

inline Stored<SqlRows> run(SqlConnection& connection, Query query, std::initializer_list<SqlValue> values = {})
{
    return connection.run(static_cast<std::size_t>(query), std::span<SqlValue const>(values.begin(), values.size()));
}

// Runs work between BEGIN and COMMIT; rolls back when it fails. SQLite takes its write lock at
// once, so that two writers never both hold a read lock and wait for each other.
template<class Work> auto in_transaction(SqlConnection& connection, Work&& work) -> std::invoke_result_t<Work&>
{
    if (auto begun = connection.execute(connection.dialect() == Dialect::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN"); !begun)
        return std::unexpected(begun.error());
    auto result = work();
    if (!result) {
        (void)connection.execute("ROLLBACK");
        return result;
    }
    if (auto committed = connection.execute("COMMIT"); !committed) {
        (void)connection.execute("ROLLBACK");
        return std::unexpected(committed.error());
    }
    return result;
}

inline SqlValue optional_text(std::optional<std::string> const& text)
{
    return text ? SqlValue(std::string_view(*text)) : SqlValue();
}

// Adds one song on the connection (inside the caller's transaction, if any).
Stored<std::int64_t> add_song(SqlConnection&, NewSong const&);

} // namespace velmora::lyricsd::access
