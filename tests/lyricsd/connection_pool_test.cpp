// The pool of catalogue connections, over connections that only say whether they are alive.

#include "tools/lyricsd/connection_pool.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace velmora::lyricsd {
namespace {

using namespace std::chrono_literals;

// A connection whose server may go away: all its connections are lost with it.
struct FakeServer {
    std::atomic<bool> up { true };
    std::atomic<int> opened { 0 };
    bool refuse { false };
};

class FakeConnection final : public SqlConnection {
public:
    explicit FakeConnection(FakeServer& server)
        : m_server(server)
    { }
    Dialect dialect() const override { return Dialect::Sqlite; }
    Stored<SqlRows> execute(std::string_view) override { return SqlRows(); }
    Stored<void> prepare(std::size_t, std::string_view) override { return {}; }
    Stored<SqlRows> run(std::size_t, std::span<SqlValue const>) override { return SqlRows(); }
    Stored<void> load(std::string_view, std::span<std::string_view const>, std::span<SqlValue const>) override
    {
        return {};
    }
    bool healthy() const override { return m_server.up; }

private:
    FakeServer& m_server;
};

ConnectionPool make_pool(FakeServer& server, std::size_t limit)
{
    return ConnectionPool(
        [&server]() -> Stored<std::unique_ptr<SqlConnection>> {
            if (server.refuse)
                return std::unexpected("refused");
            ++server.opened;
            return std::make_unique<FakeConnection>(server);
        },
        nullptr, limit, 50ms);
}

TEST(ConnectionPool, OpensUpToItsLimitAndLendsEachToOneAtATime)
{
    FakeServer server;
    auto pool = make_pool(server, 2);
    {
        auto first = pool.lease();
        auto second = pool.lease();
        ASSERT_TRUE(first && second);
        EXPECT_NE(&**first, &**second);
        auto third = pool.lease();
        ASSERT_FALSE(third) << "a third connection past the limit";
        EXPECT_NE(third.error().find("stayed busy"), std::string::npos);
    }
    // Given back, they are lent again instead of new ones.
    for (int n = 0; n < 5; ++n)
        ASSERT_TRUE(pool.lease());
    EXPECT_EQ(server.opened, 2);
    EXPECT_EQ(pool.open_connections(), 2u);

    // A lease that waits gets the connection given back meanwhile.
    auto held = pool.lease();
    auto other = pool.lease();
    std::thread giver([lease = std::move(*held)]() mutable {
        std::this_thread::sleep_for(10ms);
        auto given = std::move(lease);
    });
    EXPECT_TRUE(pool.lease());
    giver.join();
}

TEST(ConnectionPool, ALostConnectionTakesTheIdleOnesWithIt)
{
    FakeServer server;
    auto pool = make_pool(server, 4);
    {
        auto a = pool.lease();
        auto b = pool.lease();
        auto c = pool.lease();
        ASSERT_TRUE(a && b && c);
    }
    EXPECT_EQ(pool.open_connections(), 3u);
    server.up = false; // a restarted server
    {
        auto lost = pool.lease();
        ASSERT_TRUE(lost);
    }
    EXPECT_EQ(pool.open_connections(), 0u);
    server.up = true;
    EXPECT_TRUE(pool.lease());
    EXPECT_EQ(server.opened, 4);

    // A connection that cannot be opened is not counted as open.
    server.refuse = true;
    std::vector<ConnectionPool::Lease> leases;
    for (int n = 0; n < 2; ++n) {
        auto lease = pool.lease();
        if (lease)
            leases.push_back(std::move(*lease));
    }
    EXPECT_EQ(leases.size(), 1u) << "the idle one, and no second";
    EXPECT_EQ(pool.open_connections(), 1u);
}

} // namespace
} // namespace velmora::lyricsd
