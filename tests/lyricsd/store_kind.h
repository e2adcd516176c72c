#pragma once
// The stores the lyricsd tests run against, and the PostgreSQL server they share.

#include "tests/lyricsd/postgres_server.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace velmora::test {

enum class StoreKind {
    Sqlite,
    Postgres,
};

inline void PrintTo(StoreKind kind, std::ostream* out)
{
    *out << (kind == StoreKind::Sqlite ? "SQLite" : "PostgreSQL");
}

inline std::string store_name(::testing::TestParamInfo<StoreKind> const& info)
{
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

// The test process's server, started at its first use and stopped when the process ends.
inline PostgresServer& shared_postgres_server()
{
    static PostgresServer server;
    return server;
}

} // namespace velmora::test
