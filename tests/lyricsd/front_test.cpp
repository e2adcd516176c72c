// lyricsd's front against hostile clients: heads that dribble in, bodies no endpoint takes,
// heads too large; and what it must keep doing for everyone else meanwhile.

#include "player/service/endpoints.h"
#include "tests/lyricsd/raw_client.h"
#include "tools/lyricsd/request_head.h"
#include "tools/lyricsd/server.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace velmora::lyricsd {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The 32-character signature under which the fixture's one song is stored and looked up.
std::string const signature = "0123456789ABCDEF0123456789ABCDEF";

// refusal_status gives no value when the head may proceed; otherwise it gives the status to refuse
// it with.
TEST(RequestHead, BodiesAreRefusedUnlessTheRouteTakesThem)
{
    // Only POST /upload takes a body, of at most 100 bytes.
    BodyRoute const routes[] = { { "POST", "/upload", 100 } };
    struct Case {
        char const* head;
        std::optional<int> status;
    };
    // Header names match in any case. A length of 0 counts as no body, while exactly 100 passes
    // and 101 is refused. Spaces around the value and a query string are tolerated. An
    // overflowing, negative, duplicated or malformed length gives 400. Chunked bodies give 411 on
    // the upload route and 413 elsewhere.
    Case const cases[] = {
        { "GET /a?x=1 HTTP/1.1\r\nHost: h\r\n\r\n", std::nullopt },
        { "GET /a HTTP/1.1\r\nContent-Length: 0\r\n\r\n", std::nullopt },
        { "GET /a HTTP/1.1\r\ncontent-length: 1\r\n\r\n", 413 },
        { "POST /a HTTP/1.1\r\nContent-Length: 5\r\n\r\n", 413 },
        { "DELETE /upload HTTP/1.1\r\nContent-Length: 5\r\n\r\n", 413 },
        { "POST /upload HTTP/1.1\r\nContent-Length: 100\r\n\r\n", std::nullopt },
        { "POST /upload?name=x HTTP/1.1\r\nContent-Length:  50 \r\n\r\n", std::nullopt },
        { "POST /upload HTTP/1.1\r\nContent-Length: 101\r\n\r\n", 413 },
        { "POST /upload HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400 },
        { "POST /upload HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411 },
        { "PUT /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 413 },
        { "POST /upload HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n", 400 },
        { "POST /upload HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400 },
        { "POST /upload HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400 },
        { "GET\r\n\r\n", 400 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(refusal_status(c.head, routes), c.status) << c.head;

    // The head ends after its blank line: 16 bytes for the request line, 9 for Host and 2 for the
    // blank line make 27. The trailing "GET" belongs to the next request.
    EXPECT_EQ(head_size("GET / HTTP/1.1\r\nHost: h\r\n\r\nGET"), 27u);
    // Without the blank line the head is incomplete, so there is no size yet.
    EXPECT_EQ(head_size("GET / HTTP/1.1\r\nHost: h\r\n"), std::nullopt);
}

class LyricsdFront : public ::testing::Test {
protected:
    // Opens a fresh catalogue holding one word-timed song under the signature. It then binds an
    // ephemeral port and runs the server on its own thread until TearDown.
    void start(FrontLimits limits = {})
    {
        folder = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / ("lyricsd-front-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        auto catalogue = Catalogue::open(folder / "catalogue.db");
        ASSERT_TRUE(catalogue) << catalogue.error();
        // Artist, title, length in seconds, form, signature, lyric text and source, in that order.
        auto added = catalogue->add_song({ "Alpha Band", "First Song", 239, Form::WordTimed, signature,
            "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:01:500]Hello\r\n", "source-1" });
        ASSERT_TRUE(added) << added.error();
        ServerOptions options;
        options.front = std::move(limits);
        server = std::make_unique<Server>(std::move(*catalogue), options);
        auto const bound = server->bind();
        ASSERT_TRUE(bound) << bound.error();
        port = *bound;
        serving = std::thread([this] { server->run(); });
    }
    void TearDown() override
    {
        if (server) {
            // stop() is called before join() so that run() returns and the thread can be joined.
            server->stop();
            serving.join();
        }
        std::filesystem::remove_all(folder);
    }

    static std::string lookup_path() { return std::string(service::paths::signature_lookup) + "?vHash=" + signature; }

    std::filesystem::path folder;
    std::unique_ptr<Server> server;
    std::thread serving;
    int port { 0 };
};

// Clients that open connections and dribble their heads a byte at a time (never finishing,
// never silent long enough for a read time-out) must not keep a normal lookup waiting.
TEST_F(LyricsdFront, SlowClientsDoNotStarveALookup)
{
    start();
    std::vector<RawClient> slow;
    // Each of the 32 clients sends an unfinished header line and keeps its connection open.
    for (int n = 0; n < 32; ++n) {
        slow.emplace_back(port);
        ASSERT_TRUE(slow.back().connected());
        slow.back().send("GET / HTTP/1.1\r\nX-Slow: ");
    }
    std::atomic<bool> dribbling { true };
    // Every 100 ms, one more byte goes to each client, for at most four seconds, until the lookup
    // is done.
    std::thread dribbler([&] {
        auto const end = Clock::now() + 4s;
        while (dribbling && Clock::now() < end) {
            for (auto& client : slow)
                client.send("a");
            std::this_thread::sleep_for(100ms);
        }
    });
    // The wait lets the slow connections become established before the real lookup is sent.
    std::this_thread::sleep_for(300ms);

    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2s);
    client.set_read_timeout(2s);
    auto const asked = Clock::now();
    auto const result = client.Get(lookup_path().c_str());
    auto const waited = Clock::now() - asked;
    dribbling = false;
    dribbler.join();
    ASSERT_TRUE(result) << "no reply while slow clients dribble";
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "1@#HS");
    // The lookup must be answered well within the client's two-second timeouts, not merely before
    // them.
    EXPECT_LT(waited, 1s);
}

// A head must be whole within the time limit, however steadily its bytes trickle in.
TEST_F(LyricsdFront, AHeadThatDoesNotArriveInTimeIsAnswered408)
{
    // With a 400 ms limit, the dribbled head, which gains a byte every 50 ms, must be cut off long
    // before the 3 s read ends.
    start({ .header_timeout = 400ms });
    RawClient dribbling(port);
    RawClient silent(port);
    ASSERT_TRUE(dribbling.connected() && silent.connected());
    dribbling.send("GET / HTTP/1.1\r\n");
    std::atomic<bool> going { true };
    std::thread dribbler([&] {
        while (going) {
            dribbling.send("X");
            std::this_thread::sleep_for(50ms);
        }
    });
    auto const started = Clock::now();
    auto const reply = dribbling.read_until_closed(3s);
    auto const took = Clock::now() - started;
    going = false;
    dribbler.join();
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 408 Request Timeout\r\n")) << reply;
    EXPECT_TRUE(dribbling.closed());
    EXPECT_LT(took, 2s);

    // The silent connection is dropped after the same limit without a 408.
    EXPECT_EQ(silent.read_until_closed(2s), "") << "a connection that sent nothing gets no reply";
    EXPECT_TRUE(silent.closed());
}

// No endpoint takes a body: it is refused from the head alone, not read into memory first
// (the client here never sends the gigabyte it announces).
TEST_F(LyricsdFront, BodiesAndOversizedHeadsAreRefusedFromTheHead)
{
    start();
    struct Case {
        char const* name;
        std::string request;
        char const* status_line;
    };
    Case const cases[] = {
        { "a POST of a gigabyte", "POST /upload HTTP/1.1\r\nHost: h\r\nContent-Length: 1000000000\r\n\r\n",
            "HTTP/1.1 413 Payload Too Large\r\n" },
        { "a chunked PUT", "PUT " + lookup_path() + " HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n",
            "HTTP/1.1 413 Payload Too Large\r\n" },
        { "a DELETE with a body", "DELETE /admin/statistics HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\n",
            "HTTP/1.1 413 Payload Too Large\r\n" },
        { "a GET with a body", "GET " + lookup_path() + " HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\n",
            "HTTP/1.1 413 Payload Too Large\r\n" },
        { "a length that is no number", "GET / HTTP/1.1\r\nContent-Length: many\r\n\r\n",
            "HTTP/1.1 400 Bad Request\r\n" },
        { "a head of 20 kB", "GET /?q=" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n",
            "HTTP/1.1 431 Request Header Fields Too Large\r\n" },
        { "a GET with an empty body",
            "GET " + lookup_path() + " HTTP/1.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
            "HTTP/1.1 200 OK\r\n" },
    };
    // Each case uses a new connection. A reply in under a second shows it was refused from the
    // head, before any body arrived.
    for (auto const& c : cases) {
        RawClient client(port);
        ASSERT_TRUE(client.connected()) << c.name;
        client.send(c.request);
        auto const started = Clock::now();
        auto const reply = client.read_until_closed(3s);
        EXPECT_TRUE(reply.starts_with(c.status_line)) << c.name << ": " << reply.substr(0, 200);
        EXPECT_LT(Clock::now() - started, 1s) << c.name;
    }
}

// Requests kept alive and pipelined on one connection are all answered, in order; so is the
// request of a client that closes its sending side after it.
TEST_F(LyricsdFront, PipelinedAndHalfClosedRequestsAreAnswered)
{
    start();
    RawClient client(port);
    ASSERT_TRUE(client.connected());
    std::string const get = "GET " + lookup_path() + " HTTP/1.1\r\nHost: h\r\n";
    // All three requests go out in one write. Only the last asks to close, so the server closes
    // the connection after the third reply.
    client.send(get + "\r\n" + get + "\r\n" + get + "Connection: close\r\n\r\n");
    auto const replies = client.read_until_closed(3s);
    std::size_t count = 0;
    // Searching from at + 1 counts each status line once.
    for (auto at = replies.find("HTTP/1.1 200 OK"); at != std::string::npos;
         at = replies.find("HTTP/1.1 200 OK", at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << replies;
    EXPECT_TRUE(client.closed());

    // A client that stops sending once its request is out still gets its reply.
    RawClient half_closed(port);
    ASSERT_TRUE(half_closed.connected());
    half_closed.send(get + "\r\n");
    half_closed.finish_sending();
    auto const reply = half_closed.read_until_closed(3s);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\n")) << reply;
    EXPECT_TRUE(reply.ends_with("1@#HS")) << reply;
}

} // namespace
} // namespace velmora::lyricsd
