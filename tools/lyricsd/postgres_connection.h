#pragma once
// A catalogue connection to a PostgreSQL server through libpq (sql_connection.h). The
// location is a libpq connection URI ("postgresql://user@host:5432/lyrics?connect_timeout=5");
// error messages never repeat it, as it may hold a password.

#include "tools/lyricsd/sql_connection.h"

#include <memory>
#include <string>
#include <vector>

struct pg_conn;

namespace velmora::lyricsd {

class PostgresConnection final : public SqlConnection {
public:
    static Stored<std::unique_ptr<SqlConnection>> open(std::string const& location);
    ~PostgresConnection() override;

    PostgresConnection(PostgresConnection const&) = delete;
    PostgresConnection& operator=(PostgresConnection const&) = delete;

    Dialect dialect() const override { return Dialect::Postgres; }
    Stored<SqlRows> execute(std::string_view sql) override;
    Stored<void> prepare(std::size_t id, std::string_view sql) override;
    Stored<SqlRows> run(std::size_t id, std::span<SqlValue const> values) override;
    Stored<void> load(
        std::string_view table, std::span<std::string_view const> columns, std::span<SqlValue const> values) override;
    bool healthy() const override;

private:
    explicit PostgresConnection(pg_conn* connection)
        : m_connection(connection)
    { }

    pg_conn* m_connection;
    std::vector<bool> m_prepared;
};

} // namespace velmora::lyricsd
