#pragma once
// A catalogue connection to a SQLite file (sql_connection.h), created when missing. Several
// connections to one file work side by side: the file is kept in write-ahead-log mode, so
// readers never wait for a writer, and a writer waits up to 5 s for another.

#include "tools/lyricsd/sql_connection.h"
#include "tools/lyricsd/sqlite.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace velmora::lyricsd {

class SqliteConnection final : public SqlConnection {
public:
    static Stored<std::unique_ptr<SqlConnection>> open(std::filesystem::path const&);

    Dialect dialect() const override { return Dialect::Sqlite; }
    Stored<SqlRows> execute(std::string_view sql) override;
    Stored<void> prepare(std::size_t id, std::string_view sql) override;
    Stored<SqlRows> run(std::size_t id, std::span<SqlValue const> values) override;
    Stored<void> load(
        std::string_view table, std::span<std::string_view const> columns, std::span<SqlValue const> values) override;
    bool healthy() const override { return true; }

private:
    explicit SqliteConnection(Database database)
        : m_database(std::move(database))
    { }

    Database m_database;
    std::vector<Statement> m_statements; // declared after the database: finalized before it closes
};

} // namespace velmora::lyricsd
