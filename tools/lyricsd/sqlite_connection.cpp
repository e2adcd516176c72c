/*
 * Puts the catalogue's SQL connection on a SQLite database. open switches the file to
 * write-ahead-log mode and wraps it. execute runs a whole script one statement at a time, and load
 * builds one INSERT and runs it once for each row. prepare keeps statements in a vector at ids the
 * caller picks, and run binds values to one of them and steps it. Every result passes through
 * rows_of, which collects each cell and resets the statement so that it can run again.
 */
#include "tools/lyricsd/sqlite_connection.h"

namespace velmora::lyricsd {
namespace {

// Picks the bind call by the type the variant holds; anything other than an integer or text is
// bound as NULL.
void bind(Statement& statement, SqlValue const& value)
{
    if (auto const* number = std::get_if<std::int64_t>(&value))
        statement.bind(*number);
    else if (auto const* text = std::get_if<std::string_view>(&value))
        statement.bind(*text);
    else
        statement.bind_null();
}

// Every row the statement returns; the statement is reset afterwards.
Stored<SqlRows> rows_of(Statement& statement)
{
    // Cells are added one at a time, columns() of them for each step, so each row stays whole.
    SqlRows rows(statement.column_count());
    while (statement.step()) {
        for (int column = 0; column < rows.columns(); ++column) {
            // Checked in this order, so anything that is neither NULL nor an integer is read as
            // text.
            if (statement.is_null(column))
                rows.add(std::monostate {});
            else if (statement.is_integer(column))
                rows.add(statement.integer(column));
            else
                rows.add(statement.text(column));
        }
    }
    // The failure and its message are read before the reset. The reset runs on failure too, so a
    // kept statement can still be run again.
    bool const failed = statement.failed();
    std::string const error = failed ? statement.error() : std::string();
    statement.reset();
    if (failed)
        return std::unexpected(error);
    return rows;
}

} // namespace

Stored<std::unique_ptr<SqlConnection>> SqliteConnection::open(std::filesystem::path const& path)
{
    auto database = Database::open(path, Database::Mode::ReadWrite);
    if (!database)
        return std::unexpected(database.error());
    // Outside any transaction; the mode stays with the file.
    (void)database->execute("PRAGMA temp_store = MEMORY");
    // The result of temp_store is ignored, but WAL is required: if the file cannot be switched,
    // open fails.
    if (auto wal = database->execute("PRAGMA journal_mode = WAL"); !wal)
        return std::unexpected("cannot prepare " + path.string() + ": " + wal.error());
    // The constructor is private, so std::make_unique cannot reach it and new is used directly.
    return std::unique_ptr<SqlConnection>(new SqliteConnection(std::move(*database)));
}

Stored<SqlRows> SqliteConnection::execute(std::string_view sql)
{
    // The result is the rows of the last statement that returned any. For "CREATE ...; SELECT 1;
    // INSERT ..." that is the SELECT's one row, and a script that returns no rows yields an empty
    // SqlRows.
    SqlRows last;
    while (!sql.empty()) {
        std::size_t used = 0;
        auto statement = m_database.prepare_first(sql, used);
        if (!statement)
            return std::unexpected(statement.error());
        // used is how many bytes the first statement took; clamping it keeps remove_prefix within
        // the text.
        sql.remove_prefix(std::min(used, sql.size()));
        // What is left holds no statement (only whitespace or comments), so the script is done.
        if (statement->is_empty())
            break;
        auto rows = rows_of(*statement);
        if (!rows)
            return std::unexpected(rows.error());
        if (!rows->empty())
            last = std::move(*rows);
    }
    return last;
}

Stored<void> SqliteConnection::prepare(std::size_t id, std::string_view sql)
{
    auto statement = m_database.prepare(sql);
    if (!statement)
        return std::unexpected(statement.error());
    // Ids index the vector. Preparing id 5 on an empty vector leaves slots 0 to 4 empty, and run
    // refuses those as never prepared. Preparing an id again replaces its statement.
    if (m_statements.size() <= id)
        m_statements.resize(id + 1);
    m_statements[id] = std::move(*statement);
    return {};
}

Stored<SqlRows> SqliteConnection::run(std::size_t id, std::span<SqlValue const> values)
{
    if (id >= m_statements.size() || m_statements[id].is_empty())
        return std::unexpected("statement " + std::to_string(id) + " was never prepared");
    Statement& statement = m_statements[id];
    // Values are bound in the order given, each time the statement runs.
    for (auto const& value : values)
        bind(statement, value);
    return rows_of(statement);
}

Stored<void> SqliteConnection::load(
    std::string_view table, std::span<std::string_view const> columns, std::span<SqlValue const> values)
{
    // values is flat, one row after another. With 3 columns, 7 values are refused. Empty columns
    // are refused before the modulo, which would otherwise divide by zero. Zero values insert
    // nothing.
    if (columns.empty() || values.size() % columns.size() != 0)
        return std::unexpected("rows of " + std::string(table) + " do not match its columns");
    // Table and column names go into the SQL text as given; only the values are bound.
    std::string sql = "INSERT INTO " + std::string(table) + " (";
    std::string placeholders;
    for (std::size_t n = 0; n < columns.size(); ++n) {
        sql += (n ? ", " : "") + std::string(columns[n]);
        placeholders += n ? ", ?" : "?";
    }
    sql += ") VALUES (" + placeholders + ")";
    auto insert = m_database.prepare(sql);
    if (!insert)
        return std::unexpected(insert.error());
    // at advances one row at a time: with 2 columns and 6 values, rows start at 0, 2 and 4.
    for (std::size_t at = 0; at < values.size(); at += columns.size()) {
        for (std::size_t n = 0; n < columns.size(); ++n)
            bind(*insert, values[at + n]);
        // This method opens no transaction, so rows inserted before a failing one stay inserted.
        if (auto inserted = insert->run(); !inserted)
            return inserted;
    }
    return {};
}

} // namespace velmora::lyricsd
