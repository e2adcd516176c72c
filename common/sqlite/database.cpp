/*
 * Wraps a SQLite connection and its prepared statements so that each raw handle is finalized or
 * closed by whoever owns it, with moves handing ownership over. Database::open yields a
 * connection, and prepare and prepare_first hand out Statements that keep the raw connection
 * pointer for their error texts, so a Statement must not outlive its Database. A Statement binds
 * parameters left to right through m_next_parameter, is stepped, then reset before it is bound
 * again. Failures come back as std::expected carrying SQLite's message.
 */
#include "common/sqlite/database.h"

#include <sqlite3.h>
#include <utility>

namespace velmora::sqlite {

Statement::Statement(sqlite3* database, sqlite3_stmt* statement)
    : m_database(database)
    , m_statement(statement)
{ }

// The moved-from statement keeps the connection pointer but holds no statement, and finalizing
// null does nothing in SQLite, so its destructor is harmless.
Statement::Statement(Statement&& other) noexcept
    : m_database(other.m_database)
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_next_parameter(other.m_next_parameter)
    , m_failed(other.m_failed)
{ }

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // The statement held so far is finalized before the other's is taken.
        sqlite3_finalize(m_statement);
        m_database = other.m_database;
        m_statement = std::exchange(other.m_statement, nullptr);
        m_next_parameter = other.m_next_parameter;
        m_failed = other.m_failed;
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

Statement& Statement::bind(std::int64_t value)
{
    // SQLite numbers parameters from 1; the post-increment moves on to the next slot.
    sqlite3_bind_int64(m_statement, m_next_parameter++, value);
    return *this;
}

Statement& Statement::bind(std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the viewed text may go away before
    // step().
    sqlite3_bind_text64(m_statement, m_next_parameter++, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::bind_optional(std::optional<std::string_view> value)
{
    return value ? bind(*value) : bind_null();
}

Statement& Statement::bind_null()
{
    sqlite3_bind_null(m_statement, m_next_parameter++);
    return *this;
}

bool Statement::step()
{
    int const result = sqlite3_step(m_statement);
    // Any result other than a row or done, such as busy after the timeout, counts as failed;
    // callers loop while step() is true and then check failed().
    m_failed = result != SQLITE_ROW && result != SQLITE_DONE;
    return result == SQLITE_ROW;
}

std::expected<void, std::string> Statement::run()
{
    // The returned bool is ignored, so a statement that yields a row also counts as a success
    // here.
    step();
    if (m_failed) {
        // The message is copied before reset(), and the statement is reset on both paths so it can
        // run again.
        std::string message = error();
        reset();
        return std::unexpected(message);
    }
    reset();
    return {};
}

void Statement::reset()
{
    // Clears both the cursor and every bound value, so binding starts again at parameter 1.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_next_parameter = 1;
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::string Statement::text(int column) const
{
    // SQLite gives null text for a NULL column, which becomes an empty string; is_null() tells the
    // two apart. The length comes from sqlite3_column_bytes, so embedded NULs are kept.
    auto const* bytes = reinterpret_cast<char const*>(sqlite3_column_text(m_statement, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                 : std::string();
}

bool Statement::is_null(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

bool Statement::is_integer(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER;
}

int Statement::column_count() const
{
    return sqlite3_column_count(m_statement);
}

std::string Statement::error() const
{
    return sqlite3_errmsg(m_database);
}

std::expected<Database, std::string> Database::open(std::filesystem::path const& path, Mode mode)
{
    sqlite3* handle = nullptr;
    // NOMUTEX leaves the connection without locks of its own, so only one thread may use it at a
    // time.
    int const flags = (mode == Mode::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY)
        | SQLITE_OPEN_NOMUTEX;
    // On failure SQLite usually still returns a handle that carries the message; it is closed
    // here, and it is null only when memory ran out.
    if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        std::string message
            = "cannot open " + path.string() + ": " + (handle ? sqlite3_errmsg(handle) : "out of memory");
        sqlite3_close(handle);
        return std::unexpected(message);
    }
    // A locked database is retried for up to 5,000 ms before a step fails as busy.
    sqlite3_busy_timeout(handle, 5000);
    return Database(handle);
}

Database::Database(Database&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
{ }

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        sqlite3_close(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

Database::~Database()
{
    sqlite3_close(m_handle);
}

std::expected<void, std::string> Database::execute(char const* sql)
{
    char* message = nullptr;
    // sqlite3_exec may run several statements separated by ";"; its message is allocated by SQLite
    // and is freed with sqlite3_free.
    if (sqlite3_exec(m_handle, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        return std::unexpected(text);
    }
    return {};
}

std::expected<Statement, std::string> Database::prepare(std::string_view sql)
{
    sqlite3_stmt* statement = nullptr;
    // Only the first statement in sql is compiled, and the text after it is ignored.
    if (sqlite3_prepare_v2(m_handle, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
        return std::unexpected(std::string(sqlite3_errmsg(m_handle)) + " in: " + std::string(sql));
    return Statement(m_handle, statement);
}

std::expected<Statement, std::string> Database::prepare_first(std::string_view sql, std::size_t& used)
{
    sqlite3_stmt* statement = nullptr;
    char const* tail = nullptr;
    if (sqlite3_prepare_v2(m_handle, sql.data(), static_cast<int>(sql.size()), &statement, &tail) != SQLITE_OK)
        return std::unexpected(std::string(sqlite3_errmsg(m_handle)) + " in: " + std::string(sql));
    // tail points just past the first statement, so "A; B" gives used just past the ";" and the
    // caller prepares again from there. Text holding only whitespace or comments yields a null
    // statement, which is_empty() reports.
    used = tail == nullptr ? sql.size() : static_cast<std::size_t>(tail - sql.data());
    return Statement(m_handle, statement);
}

std::int64_t Database::last_insert_id() const
{
    // The rowid of the latest successful INSERT on this connection, or 0 if there was none.
    return sqlite3_last_insert_rowid(m_handle);
}

} // namespace velmora::sqlite
