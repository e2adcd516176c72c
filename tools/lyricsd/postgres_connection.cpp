/*
 * Implements SqlConnection on libpq. open connects and sets UTF-8; execute runs plain SQL; prepare
 * stores a statement under "lyricsd_<id>" and notes the id; run binds values in text format to a
 * prepared id; and load bulk-inserts rows with COPY FROM STDIN and then ANALYZEs the table. Each
 * libpq result is held in a Result that calls PQclear, and rows_of turns it into SqlRows or the
 * server's message. An id must be prepared on this connection before run uses it, and the
 * destructor closes the connection.
 */
#include "tools/lyricsd/postgres_connection.h"

#include <libpq-fe.h>

namespace velmora::lyricsd {
namespace {

struct ResultDeleter {
    // Runs on every path, including the early returns, so no result leaks.
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// libpq's messages end with a line break.
std::string trimmed(char const* message)
{
    // A null or empty message becomes "unknown error". Trailing line breaks and spaces are dropped
    // so the message fits inside a one-line error.
    std::string text = message == nullptr || *message == '\0' ? "unknown error" : message;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string statement_name(std::size_t id)
{
    // Names are per connection; id 3 gives "lyricsd_3".
    return "lyricsd_" + std::to_string(id);
}

// The rows of a result that succeeded, or why it did not.
Stored<SqlRows> rows_of(Result const& result, pg_conn* connection)
{
    // A null result carries no message of its own, so the connection's is used.
    if (!result)
        return std::unexpected(trimmed(PQerrorMessage(connection)));
    ExecStatusType const status = PQresultStatus(result.get());
    // Commands that return rows and commands that do not both succeed; the latter give zero rows.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        return std::unexpected(trimmed(PQresultErrorMessage(result.get())));
    int const columns = PQnfields(result.get());
    int const count = PQntuples(result.get());
    // Values are added row by row, column by column; NULL becomes monostate. The length comes from
    // PQgetlength rather than the terminator.
    SqlRows rows(columns);
    for (int row = 0; row < count; ++row)
        for (int column = 0; column < columns; ++column) {
            if (PQgetisnull(result.get(), row, column))
                rows.add(std::monostate {});
            else
                rows.add(std::string(PQgetvalue(result.get(), row, column),
                    static_cast<std::size_t>(PQgetlength(result.get(), row, column))));
        }
    return rows;
}

// A value in COPY's text format: tabs, line breaks and backslashes escaped, \N for NULL.
void append_copy_value(std::string& line, SqlValue const& value)
{
    // Numbers need no escaping. A value that is neither a number nor text is written as NULL,
    // "\N".
    if (auto const* number = std::get_if<std::int64_t>(&value)) {
        line += std::to_string(*number);
        return;
    }
    auto const* text = std::get_if<std::string_view>(&value);
    if (text == nullptr) {
        line += "\\N";
        return;
    }
    // Escaping keeps a tab in a value from starting a new column and a line break from starting a
    // new row: "a\tb" is written as a\\tb.
    for (char c : *text) {
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

} // namespace

Stored<std::unique_ptr<SqlConnection>> PostgresConnection::open(std::string const& location)
{
    pg_conn* connection = PQconnectdb(location.c_str());
    if (connection == nullptr)
        return std::unexpected("cannot connect to the PostgreSQL server: out of memory");
    if (PQstatus(connection) != CONNECTION_OK) {
        std::string message = "cannot connect to the PostgreSQL server: " + trimmed(PQerrorMessage(connection));
        // The connection object must be freed even when connecting failed.
        PQfinish(connection);
        return std::unexpected(message);
    }
    // Notices ("already exists, skipping") say nothing the catalogue needs.
    PQsetNoticeProcessor(
        connection, [](void*, char const*) {}, nullptr);
    // Text is exchanged as UTF-8 whatever the server's default encoding is.
    if (PQsetClientEncoding(connection, "UTF8") != 0) {
        PQfinish(connection);
        return std::unexpected("the PostgreSQL server does not take UTF-8 text");
    }
    // The constructor is private, so open is the only way to make a connection.
    return std::unique_ptr<SqlConnection>(new PostgresConnection(connection));
}

PostgresConnection::~PostgresConnection()
{
    PQfinish(m_connection);
}

bool PostgresConnection::healthy() const
{
    // Reflects libpq's recorded state of the connection; it does not ask the server.
    return PQstatus(m_connection) == CONNECTION_OK;
}

Stored<SqlRows> PostgresConnection::execute(std::string_view sql)
{
    // Copied into a std::string to get the NUL terminator PQexec needs.
    Result const result(PQexec(m_connection, std::string(sql).c_str()));
    return rows_of(result, m_connection);
}

Stored<void> PostgresConnection::prepare(std::size_t id, std::string_view sql)
{
    Result const result(PQprepare(m_connection, statement_name(id).c_str(), std::string(sql).c_str(), 0, nullptr));
    // The failing statement's SQL is added to the error to show which one failed.
    if (auto rows = rows_of(result, m_connection); !rows)
        return std::unexpected(rows.error() + " in: " + std::string(sql));
    // Grows to cover the id, so ids need not be consecutive.
    if (m_prepared.size() <= id)
        m_prepared.resize(id + 1);
    m_prepared[id] = true;
    return {};
}

Stored<SqlRows> PostgresConnection::run(std::size_t id, std::span<SqlValue const> values)
{
    // Refuses ids not prepared on this connection.
    if (id >= m_prepared.size() || !m_prepared[id])
        return std::unexpected("statement " + std::to_string(id) + " was never prepared");
    // Values go in libpq's text format, which ends each at a NUL: a NUL inside would cut it.
    std::vector<std::string> texts(values.size());
    // A null pointer passes SQL NULL. texts is sized before the loop, so the c_str pointers stay
    // valid until PQexecPrepared.
    std::vector<char const*> pointers(values.size(), nullptr);
    for (std::size_t n = 0; n < values.size(); ++n) {
        if (auto const* number = std::get_if<std::int64_t>(&values[n])) {
            texts[n] = std::to_string(*number);
        } else if (auto const* text = std::get_if<std::string_view>(&values[n])) {
            if (text->find('\0') != std::string_view::npos)
                return std::unexpected("a text value holds a NUL byte");
            texts[n] = *text;
        } else {
            continue; // NULL
        }
        pointers[n] = texts[n].c_str();
    }
    // Null lengths and formats make every parameter text, and the final 0 asks for text results.
    Result const result(PQexecPrepared(m_connection, statement_name(id).c_str(), static_cast<int>(values.size()),
        pointers.data(), nullptr, nullptr, 0));
    return rows_of(result, m_connection);
}

Stored<void> PostgresConnection::load(
    std::string_view table, std::span<std::string_view const> columns, std::span<SqlValue const> values)
{
    // values holds whole rows one after another: 2 columns and 6 values make 3 rows, while 5
    // values are refused.
    if (columns.empty() || values.size() % columns.size() != 0)
        return std::unexpected("rows of " + std::string(table) + " do not match its columns");
    // NUL bytes are checked before COPY starts, so such a value fails without opening a copy.
    for (auto const& value : values)
        if (auto const* text = std::get_if<std::string_view>(&value);
            text && text->find('\0') != std::string_view::npos)
            return std::unexpected("a text value holds a NUL byte");
    // Table and column names go into the SQL unquoted.
    std::string sql = "COPY " + std::string(table) + " (";
    for (std::size_t n = 0; n < columns.size(); ++n)
        sql += (n ? ", " : "") + std::string(columns[n]);
    sql += ") FROM STDIN";
    Result const started(PQexec(m_connection, sql.c_str()));
    // Data may be sent only once the server has answered with COPY_IN.
    if (!started || PQresultStatus(started.get()) != PGRES_COPY_IN)
        return std::unexpected(
            started ? trimmed(PQresultErrorMessage(started.get())) : trimmed(PQerrorMessage(m_connection)));

    // Rows are gathered and sent in batches of at least 256 KiB, plus the remainder at the end.
    constexpr std::size_t chunk = 256 * 1024;
    std::string buffer;
    bool sent = true;
    // Building stops at the first failed send.
    for (std::size_t at = 0; at < values.size() && sent; at += columns.size()) {
        for (std::size_t n = 0; n < columns.size(); ++n) {
            if (n)
                buffer += '\t';
            append_copy_value(buffer, values[at + n]);
        }
        buffer += '\n';
        if (buffer.size() >= chunk) {
            sent = PQputCopyData(m_connection, buffer.data(), static_cast<int>(buffer.size())) == 1;
            buffer.clear();
        }
    }
    if (sent && !buffer.empty())
        sent = PQputCopyData(m_connection, buffer.data(), static_cast<int>(buffer.size())) == 1;
    // After a failed send the copy is ended with an error text, so the server refuses the COPY.
    // The error is then reported from the results below.
    if (PQputCopyEnd(m_connection, sent ? nullptr : "the rows could not be sent") != 1)
        return std::unexpected(trimmed(PQerrorMessage(m_connection)));
    Stored<void> outcome;
    // The copy's result, then the end of the command.
    while (Result result { PQgetResult(m_connection) }) {
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK && outcome)
            outcome = std::unexpected(trimmed(PQresultErrorMessage(result.get())));
    }
    if (!outcome)
        return outcome;
    // Statements that read the rows next are planned for their number, not for an empty table.
    if (auto analyzed = execute("ANALYZE " + std::string(table)); !analyzed)
        return std::unexpected(analyzed.error());
    return {};
}

} // namespace velmora::lyricsd
