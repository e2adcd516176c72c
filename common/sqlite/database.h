#pragma once
// A thin RAII layer over SQLite (library velmora_sqlite, shared by the lyrics service and the
// media library): a database connection and prepared statements with bound parameters. Values
// never become part of SQL text.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace velmora::sqlite {

class Statement {
public:
    Statement() = default;
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    Statement(Statement const&) = delete;
    Statement& operator=(Statement const&) = delete;
    ~Statement();

    // Binds parameters 1, 2, ... in order; rebinding starts again after reset().
    Statement& bind(std::int64_t);
    Statement& bind(std::string_view);
    Statement& bind_optional(std::optional<std::string_view>); // null when absent
    Statement& bind_null();

    // True while a row is available; false at the end (or on an error, see error()).
    bool step();
    // Runs a statement that returns no rows; the error says why it failed.
    std::expected<void, std::string> run();
    void reset();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    bool is_null(int column) const;
    bool is_integer(int column) const;
    int column_count() const;

    bool is_empty() const { return m_statement == nullptr; }

    // Whether the last step() failed, and why.
    bool failed() const { return m_failed; }
    std::string error() const;

private:
    friend class Database;
    Statement(sqlite3*, sqlite3_stmt*);

    sqlite3* m_database { nullptr };
    sqlite3_stmt* m_statement { nullptr };
    int m_next_parameter { 1 };
    bool m_failed { false };
};

class Database {
public:
    enum class Mode {
        ReadWrite, // created when missing
        ReadOnly,
    };
    static std::expected<Database, std::string> open(std::filesystem::path const&, Mode);

    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    Database(Database const&) = delete;
    Database& operator=(Database const&) = delete;
    ~Database();

    // Fixed SQL only (schema, transactions): never text made from values.
    std::expected<void, std::string> execute(char const* sql);
    std::expected<Statement, std::string> prepare(std::string_view sql);
    // Prepares the first statement of sql and says how many bytes it took; the statement is
    // empty (is_empty()) when what was left held no statement.
    std::expected<Statement, std::string> prepare_first(std::string_view sql, std::size_t& used);
    std::int64_t last_insert_id() const;

private:
    explicit Database(sqlite3* handle)
        : m_handle(handle)
    { }
    sqlite3* m_handle { nullptr };
};

} // namespace velmora::sqlite
