#pragma once
// The one small interface lyricsd's catalogue stores its data through: a connection to a SQL
// database that runs fixed SQL and prepared statements with bound values. SQLite
// (sqlite_connection.h) and PostgreSQL (postgres_connection.h) implement it; the catalogue's
// queries are written once for both (catalogue_queries.h), and only the schema and a few
// fragments differ by dialect.
//
// A connection is used by one thread at a time (the pool hands it out). Values are always
// bound, never written into SQL text; text values must be UTF-8 without NUL bytes, which the
// catalogue checks before they get here.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora::lyricsd {

template<class T> using Stored = std::expected<T, std::string>;

enum class Dialect {
    Sqlite,
    Postgres,
};

// A bound value: NULL, an integer or a text.
using SqlValue = std::variant<std::monostate, std::int64_t, std::string_view>;

// The rows a statement returned, every cell copied out.
class SqlRows {
public:
    using Cell = std::variant<std::monostate, std::int64_t, std::string>;

    SqlRows() = default;
    explicit SqlRows(int columns)
        : m_columns(columns)
    { }

    void add(Cell cell) { m_cells.push_back(std::move(cell)); }

    std::size_t size() const { return m_columns == 0 ? 0 : m_cells.size() / static_cast<std::size_t>(m_columns); }
    bool empty() const { return size() == 0; }
    int columns() const { return m_columns; }

    bool is_null(std::size_t row, int column) const;
    // A text cell that holds a decimal number is read as one; anything else is 0.
    std::int64_t integer(std::size_t row, int column) const;
    // An integer cell as its decimal text; NULL as empty text.
    std::string text(std::size_t row, int column) const;

private:
    Cell const& cell(std::size_t row, int column) const;

    int m_columns { 0 };
    std::vector<Cell> m_cells;
};

class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    virtual Dialect dialect() const = 0;

    // Fixed SQL only (schema, transactions), possibly several statements: never text made from
    // values. The rows are those of the last statement that returned any.
    virtual Stored<SqlRows> execute(std::string_view sql) = 0;

    // Prepares a statement under a number of the caller's choosing, for run().
    virtual Stored<void> prepare(std::size_t id, std::string_view sql) = 0;
    // Runs a prepared statement with its values ($1, $2, ... in order).
    virtual Stored<SqlRows> run(std::size_t id, std::span<SqlValue const> values) = 0;

    // Adds rows to a table in bulk: values holds columns.size() values per row, row after row.
    // The table and column names are the caller's fixed names.
    virtual Stored<void> load(
        std::string_view table, std::span<std::string_view const> columns, std::span<SqlValue const> values)
        = 0;

    // False once the connection is lost; the pool then drops it instead of handing it out again.
    virtual bool healthy() const = 0;
};

} // namespace velmora::lyricsd
