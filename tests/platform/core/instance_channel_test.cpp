/*
 * Tests the single-instance channel. An InstanceListener takes requests on a socket under
 * XDG_RUNTIME_DIR and hands each to a target window's handler on the thread running the message
 * loop; InstanceChannel clients get the handler's result back. The fixture points XDG_RUNTIME_DIR
 * at a per-process folder, records every message the target sees, and keeps a control window that
 * only receives the Quit ending the loop. serve_while runs a client on another thread while this
 * one serves the listener; the last test spawns twenty probe processes at once.
 */
#include "common/messages.h"
#include "platform/core/instance_channel.h"
#include "platform/core/instance_wire.h"
#include "platform/core/message_loop.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Passed to posix_spawn so the probes inherit this environment, XDG_RUNTIME_DIR included.
extern char** environ;

namespace velmora::platform::test {
namespace {

using namespace std::chrono_literals;

class InstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Named after the process id so test runs at the same time do not share sockets.
        m_runtime = std::filesystem::path(::testing::TempDir()) / ("channel-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_runtime);
        setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        m_target = create_window({ .class_name = "MainWndCls",
            .handler = [this](WindowHandle, unsigned message, WParam wparam, LParam) -> LResult {
                switch (message) {
                case messages::InstanceQuery:
                    m_seen.push_back("query");
                    // Query answers with m_hidden, which a test may set; open, command and raise
                    // answer 1, 7 and 1.
                    return m_hidden;
                case messages::InstanceOpenFile:
                    // The path arrives as a character pointer in wparam.
                    m_seen.push_back("open " + std::string(reinterpret_cast<char const*>(wparam)));
                    return 1;
                case messages::Command:
                    m_seen.push_back("command " + std::to_string(wparam));
                    return 7;
                case messages::InstanceRaise:
                    m_seen.push_back("raise");
                    return 1;
                }
                return 0;
            } });
        m_control = create_window({ .class_name = "Control" });
    }
    void TearDown() override
    {
        destroy_window(m_target);
        destroy_window(m_control);
        unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(m_runtime);
    }

    // Runs the client on a thread while this thread's loop serves the listener.
    template<typename Client> auto serve_while(Client client)
    {
        auto result = std::async(std::launch::async, [this, client] {
            auto value = client();
            // Posting Quit once the client is done is what lets run_message_loop below return.
            post_message(m_control, messages::Quit);
            return value;
        });
        run_message_loop();
        // get() also carries an exception from the client thread out to the test.
        return result.get();
    }

    std::filesystem::path m_runtime;
    WindowHandle m_target { 0 };
    WindowHandle m_control { 0 };
    LResult m_hidden { 0 };
    std::vector<std::string> m_seen;
};

TEST_F(InstanceChannelTest, EachRequestReachesTheWindowOnItsOwnThreadAndIsAnswered)
{
    auto listener = InstanceListener::listen("Velmora", m_target);
    ASSERT_TRUE(listener) << listener.error();
    m_hidden = 1;
    // A path far beyond the 255 characters of the desktop's atoms, with multibyte text.
    std::string const long_path = "/music/" + std::string(5000, 'a') + "/\xEB\x85\xB8\xEB\x9E\x98.mp3";

    auto answers = serve_while([&] {
        std::vector<std::string> answers;
        auto channel = InstanceChannel::connect("Velmora");
        if (!channel)
            return std::vector<std::string> { channel.error() };
        // Each answer becomes its value or, on failure, its error text, so a failure shows in the
        // comparison.
        for (auto answer : { channel->query(), channel->open_file(long_path),
                 channel->command(messages::CommandTrayToggle), channel->raise() })
            answers.push_back(answer ? std::to_string(*answer) : answer.error());
        return answers;
    });
    EXPECT_EQ(answers, (std::vector<std::string> { "1", "1", "7", "1" }));
    // The handler saw the whole long path, multibyte bytes included.
    EXPECT_EQ(m_seen, (std::vector<std::string> { "query", "open " + long_path, "command 7202", "raise" }));
}

TEST_F(InstanceChannelTest, MalformedRequestsEndTheirConnectionAndTheNextClientIsServed)
{
    auto listener = InstanceListener::listen("Velmora", m_target);
    ASSERT_TRUE(listener) << listener.error();
    auto path = instance_socket_path("Velmora");
    ASSERT_TRUE(path);

    struct Case {
        char const* what;
        detail::InstanceRequestRecord record;
    };
    Case const cases[] = {
        { "wrong magic", { 0x12345678, 1, 0, 0 } },
        { "unknown kind", { detail::instance_magic, 99, 0, 0 } },
        { "path too long", { detail::instance_magic, 2, 0, static_cast<std::uint32_t>(instance_path_limit + 1) } },
        { "command beyond 16 bits", { detail::instance_magic, 3, 0x10000, 0 } },
        { "query with text", { detail::instance_magic, 1, 0, 4 } },
    };
    auto outcomes = serve_while([&] {
        std::vector<bool> closed;
        for (auto const& test_case : cases) {
            auto fd = detail::connect_socket(*path);
            if (!fd)
                return std::vector<bool> {};
            // A raw record written straight to the socket, with no InstanceChannel in between.
            detail::write_exact(*fd, &test_case.record, sizeof(test_case.record), 1s);
            detail::InstanceReplyRecord reply {};
            // A reply that cannot be read within five seconds counts as the connection ended.
            closed.push_back(!detail::read_exact(*fd, &reply, sizeof(reply), 5s));
            close(*fd);
        }
        auto channel = InstanceChannel::connect("Velmora");
        // The last outcome is true only when a proper query after all the bad records is answered.
        closed.push_back(channel && channel->query().has_value());
        return closed;
    });
    ASSERT_EQ(outcomes.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(outcomes[i]) << cases[i].what;
    EXPECT_TRUE(outcomes.back()) << "a well-formed client after them";
    // Only the well-formed query reached the window.
    EXPECT_EQ(m_seen, (std::vector<std::string> { "query" }));
}

TEST_F(InstanceChannelTest, AListenerGoingAwayAnswersAWaitingClientWithAnError)
{
    auto listener = InstanceListener::listen("Velmora", m_target);
    ASSERT_TRUE(listener) << listener.error();
    // The client waits for an answer this thread never gives: no loop runs here.
    auto client = std::async(std::launch::async, [] {
        auto channel = InstanceChannel::connect("Velmora");
        return channel ? channel->query() : std::unexpected(channel.error());
    });
    // Gives the request time to reach the listener before it is reset.
    std::this_thread::sleep_for(200ms); // let the request reach the listener's thread
    // Resetting the listener while the request waits ends the client's wait with an error.
    listener->reset();
    auto answer = client.get();
    ASSERT_FALSE(answer);
    // The handler never ran, as no loop served it.
    EXPECT_TRUE(m_seen.empty());
}

TEST_F(InstanceChannelTest, ConnectingWaitsForAStartingInstanceAndReplacesAStaleSocket)
{
    EXPECT_FALSE(InstanceChannel::connect("Velmora")) << "nobody listens";

    // A socket file left by an instance that died does not stop the next one.
    auto path = instance_socket_path("Velmora");
    ASSERT_TRUE(path);
    // A plain file where the socket goes; connecting to it still fails.
    std::ofstream(*path) << "stale";
    EXPECT_FALSE(InstanceChannel::connect("Velmora"));

    auto late = std::async(std::launch::async, [] {
        // Given five seconds, this connect keeps trying until the listener below starts 100 ms
        // later.
        auto channel = InstanceChannel::connect("Velmora", 5s);
        return channel ? channel->query() : std::unexpected(channel.error());
    });
    std::this_thread::sleep_for(100ms);
    // Listening succeeds even though the stale file sits at the socket path.
    auto listener = InstanceListener::listen("Velmora", m_target);
    ASSERT_TRUE(listener) << listener.error();
    // The loop must run here for the late query to be answered.
    auto answer = serve_while([&] { return late.get(); });
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(m_seen, (std::vector<std::string> { "query" }));

    listener->reset();
    EXPECT_FALSE(std::filesystem::exists(*path)) << "the socket goes with its listener";
}

// Twenty starts at once, with no instance running: one becomes the instance, every other one
// hands its file to it and ends.
TEST_F(InstanceChannelTest, TwentyParallelStartsLeaveExactlyOneInstanceHoldingEveryFile)
{
    auto const log = m_runtime / "probe.log";
    // The name carries the process id so parallel runs of this test use separate instances.
    std::string const name = "Velmora " + std::to_string(getpid());
    std::vector<pid_t> children;
    for (int start = 0; start < 20; ++start) {
        std::string const file = "/music/song " + std::to_string(start) + ".mp3";
        // Each probe gets the instance name, the shared log and its own file.
        char const* arguments[] = { INSTANCE_PROBE, name.c_str(), log.c_str(), file.c_str(), nullptr };
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, INSTANCE_PROBE, nullptr, nullptr, const_cast<char**>(arguments), environ), 0);
        children.push_back(child);
    }

    std::set<pid_t> running(children.begin(), children.end());
    auto const deadline = std::chrono::steady_clock::now() + 60s;
    // Reaps children until one is left; waitpid blocks, so the deadline is checked only between
    // exits.
    while (running.size() > 1 && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        pid_t const ended = waitpid(-1, &status, 0);
        ASSERT_GT(ended, 0);
        // Every probe that ends must exit with status 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a second instance failed: " << status;
        running.erase(ended);
    }
    ASSERT_EQ(running.size(), 1u) << "exactly one instance survives";

    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    // The probe that became the instance writes the first line; the other nineteen lines come from
    // the files handed to it.
    EXPECT_EQ(lines.front(), "first");
    EXPECT_EQ(lines.size(), 20u) << "the first instance, then the nineteen files handed to it";

    // The survivor is asked to exit over the channel, then reaped, and must exit with status 0.
    auto channel = InstanceChannel::connect(name);
    ASSERT_TRUE(channel) << channel.error();
    EXPECT_TRUE(channel->command(messages::CommandExit));
    int status = 0;
    ASSERT_EQ(waitpid(*running.begin(), &status, 0), *running.begin());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
} // namespace velmora::platform::test
