#pragma once
// The catalogue's connections of one process: opened on demand up to a limit, each lent to one
// thread at a time and given back when the lease ends. A connection that was lost is dropped
// rather than lent again, with the idle ones (which a restarted server has lost too), and the
// next lease opens a new one.

#include "tools/lyricsd/sql_connection.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace velmora::lyricsd {

class ConnectionPool {
public:
    // Opens a connection ready for use (statements prepared).
    using Opener = std::function<Stored<std::unique_ptr<SqlConnection>>()>;

    // first: an open connection to start with (the one the schema was checked through).
    ConnectionPool(Opener, std::unique_ptr<SqlConnection> first, std::size_t limit, std::chrono::milliseconds wait);

    class Lease {
    public:
        Lease(Lease&&) noexcept;
        Lease& operator=(Lease&&) = delete;
        Lease(Lease const&) = delete;
        ~Lease();
        SqlConnection& operator*() const { return *m_connection; }
        SqlConnection* operator->() const { return m_connection.get(); }

    private:
        friend class ConnectionPool;
        Lease(ConnectionPool& pool, std::unique_ptr<SqlConnection> connection)
            : m_pool(&pool)
            , m_connection(std::move(connection))
        { }
        ConnectionPool* m_pool;
        std::unique_ptr<SqlConnection> m_connection;
    };

    // An idle connection, a new one while fewer than the limit are open, or else the first
    // given back within the wait; the error says why there is none.
    Stored<Lease> lease();

    std::size_t open_connections() const;

private:
    void give_back(std::unique_ptr<SqlConnection>);

    Opener m_opener;
    std::size_t m_limit;
    std::chrono::milliseconds m_wait;
    mutable std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<SqlConnection>> m_idle;
    std::size_t m_open_count { 0 }; // idle and lent
};

} // namespace velmora::lyricsd
