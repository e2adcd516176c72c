// Network streams through the exports, against stations on 127.0.0.1.

#include "common/messages.h"
#include "engine/codes.h"
#include "tests/engine/engine_under_test.h"
#include "tests/engine/stream_server.h"
#include "tests/engine/test_material.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using test::EngineUnderTest;
using test::StreamServer;

bool has_text(EngineUnderTest const& engine, std::string const& text)
{
    return std::ranges::any_of(engine.posted(), [&](test::Posted const& posted) {
        return posted.message == messages::EngineStreamText && posted.text == text;
    });
}

TEST(Streams, IcyStationTitleAndBitrate)
{
    StreamServer station(StreamServer::Behaviour::IcyStream, test::read_file(test::material("sweep.mp3")));
    EngineUnderTest engine;
    std::string url = "HTTP://127.0.0.1:" + std::to_string(station.port()) + "/Radio";
    ASSERT_EQ(engine.play_url(url), -919);
    // The caller's text is lower-cased in place; the server is asked for the path as spelled.
    EXPECT_EQ(url, "http://127.0.0.1:" + std::to_string(station.port()) + "/radio");
    EXPECT_EQ(station.request_line(), "GET /Radio HTTP/1.1");
    EXPECT_TRUE(station.asked_for_metadata());

    EXPECT_EQ(engine.call("GetTotalPlayTime"), 0);
    EXPECT_EQ(engine.call("GetBitrate"), 128);
    EXPECT_TRUE(engine.pump_until([&] { return has_text(engine, "Artist - Song(Test FM)"); }, 1s));
    EXPECT_TRUE(engine.pump_until([&] { return engine.call("GetCurrentPlayTime") > 300; }, 3s));
    EXPECT_EQ(engine.call("GetCurrentPlayState"), 2);
    EXPECT_EQ(engine.call("SeekToPosition", 0), result_code(EngineError::NotSeekable));
    // A later title arrives through the stream; a ";" inside it does not cut it short.
    EXPECT_TRUE(engine.pump_until([&] { return has_text(engine, "Rock; Roll(Test FM)"); }, 8s));
    for (auto const& posted : engine.posted()) {
        if (posted.message == messages::EngineStreamText) {
            EXPECT_EQ(posted.wparam, static_cast<platform::WParam>(messages::stream_text_marker));
        }
    }
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.call("Stop"), -919);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_EQ(engine.call("GetBitrate"), 128); // the station's word, kept
}

TEST(Streams, StationsThatFailGiveCodesInBoundedTime)
{
    StreamServer web(StreamServer::Behaviour::WebPage);
    StreamServer missing(StreamServer::Behaviour::NotFound);
    auto closed = StreamServer::closed_port();
    struct Case {
        std::string url;
        int expected;
    };
    Case const cases[] = {
        { web.url(), result_code(EngineError::NotAudio) },
        { missing.url(), result_code(EngineError::HttpStatus) },
        { "http://127.0.0.1:" + std::to_string(closed) + "/radio", result_code(EngineError::Connect) },
        { "HTTPS://127.0.0.1:" + std::to_string(closed) + "/radio", result_code(EngineError::Connect) },
        { "rtsp://127.0.0.1:" + std::to_string(closed) + "/radio", result_code(EngineError::Connect) },
        { "ftp://127.0.0.1/radio", -924 },
    };
    EngineUnderTest engine;
    for (auto const& c : cases) {
        auto url = c.url;
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(engine.play_url(url), c.expected) << c.url;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << c.url;
    }
}

// A server that never answers ends the open at its deadline; one that stalls mid-stream leaves
// a stalled channel that Stop ends at once.
TEST(Streams, StalledServersNeverFreezeTheCaller)
{
    StreamServer silent(StreamServer::Behaviour::SilentAfterAccept);
    StreamServer stalling(StreamServer::Behaviour::StallAfterHeaders, test::read_file(test::material("sweep.mp3")));
    EngineUnderTest engine;

    auto url = silent.url();
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.play_url(url), result_code(EngineError::Timeout));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 7s);

    url = stalling.url();
    started = std::chrono::steady_clock::now();
    int result = engine.play_url(url);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 7s);
    if (result == -919) {
        EXPECT_TRUE(engine.pump_until([&] { return engine.call("GetCurrentPlayState") == -100; }, 5s));
        started = std::chrono::steady_clock::now();
        EXPECT_EQ(engine.call("Stop"), -919);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
        EXPECT_EQ(engine.call("GetCurrentPlayState"), -911);
    } else {
        EXPECT_EQ(result, result_code(EngineError::Timeout));
    }
}

} // namespace
} // namespace velmora::engine
