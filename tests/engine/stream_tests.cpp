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

// True when any message posted so far is stream text with exactly this text.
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
    // Scheme and path in capitals: the scheme must be accepted whatever its case while the path
    // keeps its case on the wire.
    std::string url = "HTTP://127.0.0.1:" + std::to_string(station.port()) + "/Radio";
    // -919 is what these tests expect from each call that succeeds.
    ASSERT_EQ(engine.open_stream(url), -919);
    // The caller's text is lower-cased in place; the server is asked for the path as spelled.
    EXPECT_EQ(url, "http://127.0.0.1:" + std::to_string(station.port()) + "/radio");
    EXPECT_EQ(station.request_line(), "GET /Radio HTTP/1.1");
    EXPECT_TRUE(station.asked_for_metadata());

    // A live stream has no length, so total play time reads 0; the bitrate is the station's icy-br
    // header.
    EXPECT_EQ(engine.call("GetTotalPlayTime"), 0);
    EXPECT_EQ(engine.call("GetBitrate"), 128);
    // The posted text is the station's first title followed by its icy-name in parentheses.
    EXPECT_TRUE(engine.pump_until([&] { return has_text(engine, "Artist - Song(Test FM)"); }, 1s));
    // Play time passing 300 shows audio is being decoded; 2 is the playing state throughout these
    // tests.
    EXPECT_TRUE(engine.pump_until([&] { return engine.call("GetCurrentPlayTime") > 300; }, 3s));
    EXPECT_EQ(engine.call("GetCurrentPlayState"), 2);
    // A live stream cannot seek, so the position request is refused with its own code.
    EXPECT_EQ(engine.call("SeekToPosition", 0), result_code(EngineError::NotSeekable));
    // A later title arrives through the stream; a ";" inside it does not cut it short.
    EXPECT_TRUE(engine.pump_until([&] { return has_text(engine, "Rock; Roll(Test FM)"); }, 8s));
    // Every stream-text message carries the marker in its wparam, whichever title it holds.
    for (auto const& posted : engine.posted()) {
        if (posted.message == messages::EngineStreamText) {
            EXPECT_EQ(posted.wparam, static_cast<platform::WParam>(messages::stream_text_marker));
        }
    }
    // Stop must come back within a second even while the stream is still being read.
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.call("Stop"), -919);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_EQ(engine.call("GetBitrate"), 128); // the station's word, kept
}

// Each failing station gives its own code within two seconds and leaves the state at -911; the ftp
// URL gives -924 and leaves the state at 0.
TEST(Streams, StationsThatFailGiveCodesInBoundedTime)
{
    StreamServer web(StreamServer::Behaviour::WebPage);
    StreamServer missing(StreamServer::Behaviour::NotFound);
    auto closed = StreamServer::closed_port();
    struct Case {
        std::string url;
        int expected;
    };
    // The HTTPS and rtsp cases point at the closed port too, so they are expected to fail at
    // connecting just as http does.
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
        // A copy is passed because open_stream can rewrite its argument in place, as the first
        // test shows.
        auto url = c.url;
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(engine.open_stream(url), c.expected) << c.url;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << c.url;
        EXPECT_EQ(engine.call("GetCurrentPlayState"), c.expected == -924 ? 0 : -911) << c.url;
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
    // The silent server takes the request and never replies, so only the engine's own deadline
    // ends the open; the check allows up to 7 s.
    EXPECT_EQ(engine.open_stream(url), result_code(EngineError::Timeout));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 7s);

    url = stalling.url();
    started = std::chrono::steady_clock::now();
    // The stalling server sends headers and 32 KiB, then nothing; whether the open succeeds
    // depends on how much the engine needed before starting, so both outcomes are accepted.
    int result = engine.open_stream(url);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 12s);
    if (result == -919) {
        // -100 is the state while no data comes; Stop must then end the stalled channel within a
        // second and leave the state at -911.
        EXPECT_TRUE(engine.pump_until([&] { return engine.call("GetCurrentPlayState") == -100; }, 5s));
        started = std::chrono::steady_clock::now();
        EXPECT_EQ(engine.call("Stop"), -919);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
        EXPECT_EQ(engine.call("GetCurrentPlayState"), -911);
    } else {
        EXPECT_EQ(result, result_code(EngineError::Timeout));
    }
}

// PlayUrl never waits for the network: it answers at once, the stream waits as stalled, and the
// outcome comes by message, numbered after the PlayUrl it answers.
TEST(Streams, PlayUrlReturnsAtOnceAndTheOutcomeArrivesByMessage)
{
    auto const slow = 2s;
    // Both servers hold their answers for slow; the closed port refuses at once, which is why its
    // case expects no minimum.
    StreamServer station(StreamServer::Behaviour::IcyStream, test::read_file(test::material("sweep.mp3")), slow);
    StreamServer missing(StreamServer::Behaviour::NotFound, {}, slow);
    auto const closed = "http://127.0.0.1:" + std::to_string(StreamServer::closed_port()) + "/radio";
    EngineUnderTest engine;

    struct Case {
        std::string url;
        int outcome;
        std::chrono::milliseconds at_least; // the outcome cannot come before the server answers
    };
    Case const cases[] = {
        { station.url(), -919, slow },
        { missing.url(), result_code(EngineError::HttpStatus), slow },
        { closed, result_code(EngineError::Connect), 0ms },
    };
    // Counts the PlayUrl calls: each outcome is paired with the number of the call it answers, so
    // the cases expect 1, 2 and 3.
    std::uint64_t number = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = c.url;
        auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(engine.play_url(url), -919);
        // PlayUrl must return in under 100 ms even though the server takes two seconds to answer.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 100ms);
        ++number;
        // While a slow server has not answered, the state reads -100 and Pause is refused with
        // -911.
        if (c.at_least > 0ms) {
            EXPECT_EQ(engine.call("GetCurrentPlayState"), -100) << "connecting";
            EXPECT_EQ(engine.call("Pause"), -911);
        }
        // The count taken before waiting makes the wait look only for an outcome new to this case.
        auto const outcomes = engine.stream_outcomes().size();
        ASSERT_TRUE(engine.pump_until([&] { return engine.stream_outcomes().size() > outcomes; }, 10s));
        EXPECT_GE(std::chrono::steady_clock::now() - started, c.at_least);
        EXPECT_EQ(engine.stream_outcomes().back(), std::make_pair(c.outcome, number));
        // A good outcome leaves the stream playing (2); a failure leaves the engine stopped
        // (-911).
        EXPECT_EQ(engine.call("GetCurrentPlayState"), c.outcome == -919 ? 2 : -911);
    }
    // Either text shows the first stream posted something: the buffering notice naming its URL or,
    // once the title came, the title with the station name.
    EXPECT_TRUE(has_text(engine, "[Buffering...]" + station.url()) || has_text(engine, "Artist - Song(Test FM)"));
}

// A stream still connecting is abandoned by the next PlayUrl, by Stop and by Play: its
// connection closes, and neither its outcome nor any text of it follows.
TEST(Streams, ANewStartOrStopWhileConnectingAbandonsTheStreamCleanly)
{
    auto const mp3 = test::read_file(test::material("sweep.mp3"));
    auto const song = test::material("twenty.mp3").string();
    auto const slow = 2s;
    StreamServer abandoned(StreamServer::Behaviour::IcyStream, mp3, slow);
    StreamServer prompt(StreamServer::Behaviour::IcyStream, mp3);
    // Counts messages posted from index from onward whose text names this server's URL.
    auto texts_of = [](EngineUnderTest const& engine, StreamServer const& server, std::size_t from) {
        auto const& posted = engine.posted();
        return std::count_if(posted.begin() + static_cast<std::ptrdiff_t>(from), posted.end(),
            [&](test::Posted const& p) { return p.text.find(server.url()) != std::string::npos; });
    };

    enum class Then { PlayUrl, Stop, Play };
    // Each way of abandoning gets a fresh engine, while the slow server keeps counting requests
    // and closes across runs, so the counts are read anew each time.
    for (auto then : { Then::PlayUrl, Then::Stop, Then::Play }) {
        SCOPED_TRACE(static_cast<int>(then));
        EngineUnderTest engine;
        auto const requests_before = abandoned.requests();
        auto url = abandoned.url();
        ASSERT_EQ(engine.play_url(url), -919);
        // The request reached the server: the engine is inside the connection.
        ASSERT_TRUE(engine.pump_until([&] { return abandoned.requests() > requests_before; }, 5s));
        // Taken only after the request arrived, so any later close belongs to the abandoning step.
        auto const closed_before = abandoned.closed_by_client();
        auto const posted_before = engine.posted().size();
        auto started = std::chrono::steady_clock::now();
        switch (then) {
        case Then::PlayUrl: {
            auto next = prompt.url();
            EXPECT_EQ(engine.play_url(next), -919);
            break;
        }
        case Then::Stop:
            EXPECT_EQ(engine.call("Stop"), -919);
            EXPECT_EQ(engine.call("GetCurrentPlayState"), -911);
            break;
        case Then::Play:
            EXPECT_EQ(engine.play(song), -919);
            break;
        }
        // Play waits for the abandoned connection to close (FFmpeg notices within 0.1 s).
        EXPECT_LT(std::chrono::steady_clock::now() - started, then == Then::Play ? 500ms : 100ms);
        EXPECT_TRUE(engine.pump_until([&] { return abandoned.closed_by_client() > closed_before; }, 2s))
            << "the abandoned connection is closed";
        engine.pump_for(slow + 500ms); // past the moment the slow station answers
        auto const outcomes = engine.stream_outcomes();
        // After a second PlayUrl its outcome, numbered 2, is the only one and the stream plays;
        // Stop and Play leave no outcome, with Play of the file ending in 2 and Stop in -911.
        if (then == Then::PlayUrl) {
            ASSERT_EQ(outcomes.size(), 1u);
            EXPECT_EQ(outcomes[0], std::make_pair(-919, std::uint64_t { 2 })) << "only the second stream's outcome";
            EXPECT_EQ(engine.call("GetCurrentPlayState"), 2);
        } else {
            EXPECT_TRUE(outcomes.empty());
            EXPECT_EQ(engine.call("GetCurrentPlayState"), then == Then::Stop ? -911 : 2);
        }
        // No text naming the abandoned URL may appear after it was given up, even once the slow
        // server has answered.
        EXPECT_EQ(texts_of(engine, abandoned, posted_before), 0);
    }
}

} // namespace
} // namespace velmora::engine
