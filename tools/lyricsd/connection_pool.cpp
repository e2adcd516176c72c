/*
 * Lends connections from an idle stack under one mutex and opens new ones through the opener while
 * m_open_count is below the limit. The count covers idle, lent and still-opening connections. Each
 * Lease hands its connection to give_back when it is destroyed.
 */
#include "tools/lyricsd/connection_pool.h"

#include <algorithm>

namespace velmora::lyricsd {

ConnectionPool::ConnectionPool(
    Opener open, std::unique_ptr<SqlConnection> first, std::size_t limit, std::chrono::milliseconds wait)
    : m_opener(std::move(open))
    , m_limit(std::max<std::size_t>(limit, 1))
    , m_wait(wait)
{
    if (first) {
        m_idle.push_back(std::move(first));
        // The first connection counts toward the limit like any later one.
        m_open_count = 1;
    }
}

ConnectionPool::Lease::Lease(Lease&& other) noexcept
    : m_pool(other.m_pool)
    , m_connection(std::move(other.m_connection))
{ }

ConnectionPool::Lease::~Lease()
{
    if (m_connection)
        m_pool->give_back(std::move(m_connection));
}

Stored<ConnectionPool::Lease> ConnectionPool::lease()
{
    {
        std::unique_lock lock(m_mutex);
        bool const available
            = m_returned.wait_for(lock, m_wait, [this] { return !m_idle.empty() || m_open_count < m_limit; });
        if (!available)
            return std::unexpected("all " + std::to_string(m_limit) + " database connections stayed busy");
        if (!m_idle.empty()) {
            auto connection = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(connection));
        }
        ++m_open_count; // counted while it opens, so that others do not pass the limit meanwhile
    }
    auto opened = m_opener();
    if (!opened) {
        {
            std::lock_guard lock(m_mutex);
            // Frees the slot reserved above and wakes one waiter, which may now open a connection
            // itself.
            --m_open_count;
        }
        m_returned.notify_one();
        return std::unexpected(opened.error());
    }
    return Lease(*this, std::move(*opened));
}

void ConnectionPool::give_back(std::unique_ptr<SqlConnection> connection)
{
    std::vector<std::unique_ptr<SqlConnection>> dropped;
    {
        std::lock_guard lock(m_mutex);
        if (connection->healthy()) {
            m_idle.push_back(std::move(connection));
        } else {
            // The idle ones went the same way (a restarted server) and would only fail once each.
            dropped = std::move(m_idle);
            m_idle.clear();
            // Each dropped connection frees a slot: with three idle and one lost, the count falls
            // by four.
            m_open_count -= 1 + dropped.size();
        }
    }
    // Lost connections close outside the lock.
    connection.reset();
    dropped.clear();
    // All waiters are woken, because dropping can free several slots at once.
    m_returned.notify_all();
}

std::size_t ConnectionPool::open_connections() const
{
    std::lock_guard lock(m_mutex);
    return m_open_count;
}

} // namespace velmora::lyricsd
