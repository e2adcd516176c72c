// TQSCom.so as the player uses it: loaded by file name, requests to real servers on
// 127.0.0.1, replies delivered to a window of the test's thread.
// The test process runs with VELMORA_CODEPAGE=CP949, so charset conversions show.

#include "common/messages.h"
#include "http/tqscom.h"
#include "platform/core/message_loop.h"
#include "platform/core/module.h"
#include "platform/core/window.h"
#include "tests/http/raw_server.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace velmora::http {
namespace {

// The message id the library is asked to post replies with; the window procedure ignores every
// other message, so it must match in both places.
constexpr unsigned reply_message = messages::User + 77;
// Id of the 60-second timer that lets deliveries() give up instead of waiting for ever.
constexpr unsigned safety_timer = 1;

// What one delivery carried, copied inside the handler.
struct Delivery {
    // The reply's wparam: the body buffer's capacity by the growth rule tested below, 0 when
    // nothing could be fetched.
    std::uintptr_t capacity { 0 };
    // nullopt when the reply's body text is null, which also covers bodies too large to read.
    std::optional<std::string> body;
    // Three tags for a plain reply, five for an extended one, each nullopt where the reply held a
    // null pointer.
    std::vector<std::optional<std::string>> tags;
    std::vector<std::int32_t> numbers;
    // The thread the handler ran on, compared with the test's own thread.
    std::thread::id thread;
};

// Copies the text at once, since the reply is released in the handler, and keeps a null apart from
// an empty string.
std::optional<std::string> copy(char const* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// One loaded library, one HTTP server and its thread are shared by every test of the suite through
// static pointers, created in SetUpTestSuite and deleted in TearDownTestSuite.
class TqsCom : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto module = platform::Module::load(VELMORA_DIST_DIR "/TQSCom.so");
        ASSERT_TRUE(module) << module.error();
        s_module = new platform::Module(std::move(*module));

        s_server = new httplib::Server;
        // /bytes?n=N answers with exactly N 'x' characters, which lets tests pick any body size.
        s_server->Get("/bytes", [](httplib::Request const& request, httplib::Response& response) {
            response.set_content(std::string(std::stoul(request.get_param_value("n")), 'x'), "text/plain");
        });
        // The same UTF-8 body under three Content-Type spellings: the charset is matched whatever
        // its case, and a non-UTF-8 charset is not converted.
        for (auto [path, type] : { std::pair { "/korean/mixed-case", "text/html; Charset=UTF-8" },
                 std::pair { "/korean/lower-case", "text/plain; charset=utf-8" },
                 std::pair { "/korean/euc-kr", "text/html; charset=euc-kr" } }) {
            s_server->Get(path, [type](httplib::Request const&, httplib::Response& response) {
                response.set_content("\xEA\xB0\x80\xEB\x82\x98 ok ok ok", type);
            });
        }
        // A byte that is never valid UTF-8 followed by an incomplete multi-byte sequence, then
        // plain text.
        s_server->Get("/korean/invalid", [](httplib::Request const&, httplib::Response& response) {
            response.set_content("\xFF\xEA\xB0 ok ok ok", "text/html; charset=utf-8");
        });
        // Sets a cookie and echoes the User-Agent and any Cookie header, so a second request shows
        // whether the cookie came back.
        s_server->Get("/headers", [](httplib::Request const& request, httplib::Response& response) {
            response.set_header("Set-Cookie", "session=1");
            std::string const cookie = request.has_header("Cookie") ? request.get_header_value("Cookie") : "none";
            response.set_content("agent=" + request.get_header_value("User-Agent") + ";cookie=" + cookie, "text/plain");
        });
        // A redirect with its own body; s_target_hits shows whether the client went on to /target.
        s_server->Get("/redirect", [](httplib::Request const&, httplib::Response& response) {
            response.set_redirect("/target");
            response.set_content("moved to the target", "text/plain");
        });
        s_server->Get("/target", [](httplib::Request const&, httplib::Response& response) {
            ++s_target_hits;
            response.set_content("the target itself", "text/plain");
        });
        // Counts under the mutex before notifying, so FireAndForgetReachesTheServer can wait on
        // the count without any delivery.
        s_server->Get("/ping", [](httplib::Request const&, httplib::Response& response) {
            {
                std::lock_guard lock(s_ping_mutex);
                ++s_pings;
            }
            s_ping_arrived.notify_all();
            response.set_content("counted", "text/plain");
        });
        // Binding picks a free port, which url() builds every address from.
        s_port = s_server->bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until stop(), so it needs a thread of its own.
        s_thread = new std::thread([] { s_server->listen_after_bind(); });
        // stop() only stops a server that is already running.
        while (!s_server->is_running())
            std::this_thread::yield();
    }

    static void TearDownTestSuite()
    {
        // stop() makes listen_after_bind return, so the join below cannot hang.
        s_server->stop();
        s_thread->join();
        delete s_thread;
        delete s_server;
        delete s_module; // unloads the library, which waits for its workers
    }

    static std::string url(std::string const& path) { return "http://127.0.0.1:" + std::to_string(s_port) + path; }

    template<typename Function> static Function* exported(char const* name)
    {
        return s_module->function<Function>(name);
    }

    // Sends `count` requests with send(window, index) and runs the loop until each has been
    // delivered (or a generous safety timer gives up). Each reply is released in its handler.
    static std::vector<Delivery> deliveries(
        std::size_t count, std::function<int(platform::WindowHandle, std::size_t)> send, bool extended = false)
    {
        // delivered and gave_up are captured by reference in the window procedure, which runs
        // inside dispatch_message on this same thread.
        std::vector<Delivery> delivered;
        bool gave_up = false;
        auto* release = exported<DeleteResponseFunction>("DeleteResponse");
        platform::WindowHandle const window = platform::create_window({ "TqsComTest", {}, 0,
            [&](platform::WindowHandle self, unsigned message, platform::WParam wparam, platform::LParam lparam) {
                // The safety timer fired: flag it and post a message so that get_message returns
                // and the loop sees gave_up.
                if (message == messages::Timer) {
                    gave_up = true;
                    platform::post_message(self, 0);
                    return platform::LResult { 0 };
                }
                if (message != reply_message)
                    return platform::LResult { 0 };
                Delivery delivery { wparam, {}, {}, {}, std::this_thread::get_id() };
                void* handle = nullptr;
                if (extended) {
                    // lparam is read with the layout of the call that sent it, which is why
                    // callers of SyncSendRequestStepOne pass extended = true.
                    auto const& reply = *reinterpret_cast<TqsExtendedReply const*>(lparam);
                    delivery.body = copy(body_text(reply.body));
                    delivery.tags
                        = { copy(reply.tag1), copy(reply.tag2), copy(reply.tag3), copy(reply.tag4), copy(reply.tag5) };
                    delivery.numbers = { reply.number1, reply.number2 };
                    handle = reply.handle;
                } else {
                    auto const& reply = *reinterpret_cast<TqsReply const*>(lparam);
                    delivery.body = copy(body_text(reply.body));
                    delivery.tags = { copy(reply.tag1), copy(reply.tag2), copy(reply.tag3) };
                    delivery.numbers = { reply.number };
                    handle = reply.handle;
                }
                delivered.push_back(std::move(delivery));
                // Released only after every text was copied, since the reply's pointers must not
                // be used afterwards.
                release(handle);
                platform::post_message(self, 0); // wakes the loop
                return platform::LResult { 0 };
            } });
        platform::set_timer(window, safety_timer, 60'000);
        for (std::size_t n = 0; n < count; ++n)
            EXPECT_EQ(send(window, n), 1);
        platform::Message message;
        while (delivered.size() < count && !gave_up && platform::get_message(message))
            platform::dispatch_message(message);
        // Destroyed before return, as its procedure refers to locals of this call.
        platform::destroy_window(window);
        EXPECT_FALSE(gave_up) << "a delivery never came";
        return delivered;
    }

    // One AsyncSendRequest with up to three tags and a number; an empty Delivery comes back if
    // none arrived.
    static Delivery get(std::string const& address, char const* tag1 = nullptr, std::int32_t number = 0,
        char const* tag2 = nullptr, char const* tag3 = nullptr)
    {
        auto* async = exported<AsyncSendRequestFunction>("AsyncSendRequest");
        auto result = deliveries(1, [&](platform::WindowHandle window, std::size_t) {
            return async(address.c_str(), window, reply_message, tag1, number, tag2, tag3);
        });
        return result.empty() ? Delivery {} : result.front();
    }

    static inline platform::Module* s_module = nullptr;
    static inline httplib::Server* s_server = nullptr;
    static inline std::thread* s_thread = nullptr;
    static inline int s_port = 0;
    static inline std::atomic<int> s_target_hits { 0 };
    static inline int s_pings = 0;
    static inline std::mutex s_ping_mutex;
    static inline std::condition_variable s_ping_arrived;
};

TEST_F(TqsCom, DeliversOnTheCallersThreadWithItsTags)
{
    Delivery const delivery = get(url("/bytes?n=12"), "/music/a.mp3", 239, "Artist", nullptr);
    EXPECT_EQ(delivery.thread, std::this_thread::get_id());
    // A 12-byte body outgrows the first capacity of 10, so it doubles to 20.
    EXPECT_EQ(delivery.capacity, 20u);
    EXPECT_EQ(delivery.body, std::string(12, 'x'));
    EXPECT_EQ(delivery.tags[0], "/music/a.mp3");
    EXPECT_EQ(delivery.tags[1], "Artist");
    EXPECT_EQ(delivery.tags[2], std::nullopt);
    EXPECT_EQ(delivery.numbers[0], 239);
}

TEST_F(TqsCom, BodyCapacityFollowsTheGrowthRule)
{
    struct Case {
        std::size_t size;
        std::uintptr_t capacity;
        bool readable;
    };
    // Capacity starts at 10 and doubles until it exceeds the size: 9 gives 10, 10 gives 20,
    // 655,359 gives 655,360, and 655,360 or more gives 1,310,720 with the body absent.
    static constexpr Case cases[] = {
        { 0, 10, true }, { 9, 10, true }, { 10, 20, true }, { 655'359, 655'360, true },
        { 655'360, 1'310'720, false }, // reads as absent
        { 10'000'000, 1'310'720, false }, // reading stops at the size that reads as absent
    };
    for (auto const& c : cases) {
        Delivery const delivery = get(url("/bytes?n=" + std::to_string(c.size)));
        EXPECT_EQ(delivery.capacity, c.capacity) << c.size;
        EXPECT_EQ(delivery.body.has_value(), c.readable) << c.size;
        if (c.readable) {
            EXPECT_EQ(delivery.body->size(), c.size);
        }
    }
}

TEST_F(TqsCom, ConvertsUtf8RepliesToTheActiveCodePage)
{
    // The six UTF-8 bytes at the front become four CP949 bytes; the ASCII part stays as it was.
    std::string const cp949 = "\xB0\xA1\xB3\xAA ok ok ok";
    EXPECT_EQ(get(url("/korean/mixed-case")).body, cp949);
    EXPECT_EQ(get(url("/korean/lower-case")).body, cp949);
    // Bytes that are not UTF-8 become "?", one per undecodable unit, never more bytes.
    auto const invalid = get(url("/korean/invalid")).body;
    ASSERT_TRUE(invalid);
    EXPECT_TRUE(invalid->ends_with(" ok ok ok"));
    // The 13 bytes sent can only shrink: at most three '?' before the nine bytes of " ok ok ok".
    EXPECT_LE(invalid->size(), 12u);
    EXPECT_EQ(invalid->find_first_not_of("? ok"), std::string::npos);
    // Another charset passes unchanged.
    EXPECT_EQ(get(url("/korean/euc-kr")).body, "\xEA\xB0\x80\xEB\x82\x98 ok ok ok");
}

TEST_F(TqsCom, PlainRequests)
{
    // The agent is ours; cookies are neither kept nor sent.
    EXPECT_EQ(get(url("/headers")).body, "agent=Velmora Http;cookie=none");
    // The first request set a cookie, so "cookie=none" again shows it was not kept.
    EXPECT_EQ(get(url("/headers")).body, "agent=Velmora Http;cookie=none");
    // Redirects are not followed: the reply is the redirect's own.
    EXPECT_EQ(get(url("/redirect")).body, "moved to the target");
    EXPECT_EQ(s_target_hits, 0);
}

TEST_F(TqsCom, FailuresStillDeliver)
{
    // Nothing listens on a port that was just closed.
    std::string closed;
    {
        // Destroyed at the end of this scope, which closes the listener and frees the port.
        test::RawServer server([](int) {});
        closed = server.url("/nobody");
    }
    Delivery const unreachable = get(closed);
    EXPECT_EQ(unreachable.capacity, 0u);
    EXPECT_EQ(unreachable.body, std::nullopt);

    // A server that closes in the middle of a body: a cut reply is never taken for a whole one.
    test::RawServer cutting([](int connection) {
        test::RawServer::read_request(connection);
        test::RawServer::write_all(connection,
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000\r\n\r\n" + std::string(100, 'y'));
    });
    Delivery const cut = get(cutting.url());
    // Only 100 of the promised 1000 bytes arrived, and the body comes back empty instead of
    // partial.
    EXPECT_EQ(cut.capacity, 10u);
    EXPECT_EQ(cut.body, "");

    // A server that accepts and never answers: the total time-out ends the request.
    ::setenv("VELMORA_HTTP_TIMEOUT_MS", "300", 1);
    test::RawServer stalling([](int connection) {
        test::RawServer::read_request(connection);
        char byte;
        // Reads until the client closes and never answers, so only the time-out ends the request.
        while (::read(connection, &byte, 1) == 1) { }
    });
    Delivery const stalled = get(stalling.url());
    ::unsetenv("VELMORA_HTTP_TIMEOUT_MS");
    // Loose bounds: a timed-out request may deliver either no body or an empty one.
    EXPECT_LE(stalled.capacity, 10u);
    EXPECT_FALSE(stalled.body && !stalled.body->empty());

    // A URL that is not one.
    EXPECT_EQ(get("not a url at all").capacity, 0u);
}

TEST_F(TqsCom, ManyRequestsInFlight)
{
    auto* async = exported<AsyncSendRequestFunction>("AsyncSendRequest");
    std::vector<std::string> urls;
    // Eight different sizes, so each delivered body shows which request it answers, whatever the
    // delivery order.
    for (int n = 0; n < 8; ++n)
        urls.push_back(url("/bytes?n=" + std::to_string(100 + n)));
    auto const delivered = deliveries(urls.size(), [&](platform::WindowHandle window, std::size_t n) {
        return async(
            urls[n].c_str(), window, reply_message, urls[n].c_str(), static_cast<std::int32_t>(n), nullptr, nullptr);
    });
    ASSERT_EQ(delivered.size(), urls.size());
    std::vector<bool> seen(urls.size());
    for (auto const& delivery : delivered) {
        auto const n = static_cast<std::size_t>(delivery.numbers[0]);
        ASSERT_LT(n, urls.size());
        // Each index must come back exactly once: no reply delivered twice.
        EXPECT_FALSE(seen[n]);
        seen[n] = true;
        EXPECT_EQ(delivery.body->size(), 100 + n);
        EXPECT_EQ(delivery.tags[0], urls[n]);
    }
}

TEST_F(TqsCom, StepOneDeliversTheExtendedRecord)
{
    auto* step_one = exported<SyncSendRequestStepOneFunction>("SyncSendRequestStepOne");
    // Its fields come back as five tags and two numbers in the order checked below; the null field
    // stays null.
    TqsRequestDescription const description { "/music/a.mp3", "Artist", "Title", nullptr, 239, 240, "ABCDEF" };
    std::string const address = url("/bytes?n=7");
    auto const delivered = deliveries(
        1,
        [&](platform::WindowHandle window, std::size_t) {
            return step_one(address.c_str(), window, reply_message, &description);
        },
        true);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].capacity, 10u);
    EXPECT_EQ(delivered[0].body, "xxxxxxx");
    EXPECT_EQ(delivered[0].tags,
        (std::vector<std::optional<std::string>> { "/music/a.mp3", "Artist", "Title", std::nullopt, "ABCDEF" }));
    EXPECT_EQ(delivered[0].numbers, (std::vector<std::int32_t> { 239, 240 }));
}

TEST_F(TqsCom, SyncSendRequestNeverWritesPastItsOutput)
{
    auto* sync = exported<SyncSendRequestFunction>("SyncSendRequest");
    std::string const untouched(64, '~');
    // 64 '~' bytes, so any write past the stated output size shows up.
    std::string output = untouched;
    // Nine bytes are not a reply: the output stays as it was.
    EXPECT_EQ(sync(url("/bytes?n=9").c_str(), output.data(), 64), 1);
    EXPECT_EQ(output, untouched);
    EXPECT_EQ(sync(url("/bytes?n=12").c_str(), output.data(), 13), 1);
    // 12 bytes and a NUL fill exactly the 13 given; the other 51 stay '~'.
    EXPECT_EQ(output, std::string(12, 'x') + '\0' + std::string(51, '~'));
    output = untouched;
    EXPECT_EQ(sync(url("/bytes?n=12").c_str(), output.data(), 12), 0); // no room for the NUL
    EXPECT_EQ(output, untouched);
    // A null URL is refused with 0.
    EXPECT_EQ(sync(nullptr, output.data(), 64), 0);
}

TEST_F(TqsCom, FireAndForgetReachesTheServer)
{
    auto* fire = exported<AsyncSendRequestEndFunction>("AsyncSendRequestEnd");
    // Locked before sending: the server's handler cannot count the ping until wait_for releases
    // the mutex, so the count cannot be missed.
    std::unique_lock lock(s_ping_mutex);
    int const before = s_pings;
    // Window 0: no reply is posted anywhere.
    EXPECT_EQ(fire(url("/ping").c_str(), 0, reply_message, nullptr, 0, nullptr, nullptr), 1);
    // Nothing is delivered: the test waits on the server, which counts the request.
    EXPECT_TRUE(s_ping_arrived.wait_for(lock, std::chrono::seconds(30), [&] { return s_pings > before; }));
}

TEST_F(TqsCom, UnknownHandlesAreIgnored)
{
    auto* release = exported<DeleteResponseFunction>("DeleteResponse");
    int not_a_request = 0;
    // A null and a pointer the library never handed out; the test passes if the process survives
    // both.
    release(nullptr);
    release(&not_a_request);
    auto* async = exported<AsyncSendRequestFunction>("AsyncSendRequest");
    // A null URL is refused with 0.
    EXPECT_EQ(async(nullptr, 0, reply_message, nullptr, 0, nullptr, nullptr), 0);
}

} // namespace
} // namespace velmora::http
