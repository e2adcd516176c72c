// The controller with the real playback engine of build/dist on its null sink: songs really
// play to their end, in real time (each a second long).

#include "controller_fixture.h"
#include "platform/core/message_loop.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

namespace velmora::controller::test {
namespace {

using namespace messages;
using namespace std::chrono_literals;

class RealEngineTest : public ControllerHarness {
protected:
    RealEngineTest()
    {
        setenv("VELMORA_PROGRAM_DIR", VELMORA_DIST_DIR, 1);
        setenv("VELMORA_AUDIO", "null", 1);
    }
    ~RealEngineTest() override { unsetenv("VELMORA_AUDIO"); }

    // A second of a sine tone as a WAV file (16-bit mono, 8 kHz).
    std::string tone(std::string const& name) { return encoded(name, "-ar 8000 -ac 1"); }

    // A second of a sine tone, encoded with the ffmpeg options given.
    std::string encoded(std::string const& name, std::string const& options)
    {
        auto const path = m_files / name;
        std::filesystem::create_directories(m_files);
        std::string const command = "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=1 " + options
            + " '" + path.string() + "'";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("ffmpeg could not make " + path.string());
        return path.string();
    }

    // Runs the loop until the condition holds or the time is up.
    template<typename Condition> bool run_until(Condition condition, std::chrono::milliseconds limit = 10s)
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            platform::Message message;
            if (platform::peek_message(message))
                platform::dispatch_message(message);
            else
                std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    int songs_started(std::string const& path) const
    {
        return static_cast<int>(std::count(m_lyrics.seen.begin(), m_lyrics.seen.end(), "started " + path));
    }
};

TEST_F(RealEngineTest, ASongPlaysToItsEndAndTheNextStartsThenRepeatOneRestartsIt)
{
    FakePlayList list;
    auto const first = tone("first.wav");
    auto const second = tone("second.wav");
    list.add(first);
    list.add(second);

    command(CommandPlay);
    ASSERT_TRUE(run_until([&] { return songs_started(first) == 1; }));
    ASSERT_TRUE(run_until([&] { return songs_started(second) == 1; })) << "the end of the first song starts the next";
    EXPECT_TRUE(run_until([&] { return m_publication.memory().play_state() == engine_codes::StatePlaying; }));
    EXPECT_TRUE(std::any_of(m_view.seen.begin(), m_view.seen.end(), [](auto const& shown) {
        return shown.starts_with("position ") && shown.find("/1000 ") != std::string::npos && shown.ends_with("8kHz");
    })) << "the position tick shows the song's length and rate";

    command(CommandRepeatOne);
    ASSERT_TRUE(run_until([&] { return songs_started(second) == 2; })) << "repeat one plays the song again";
    EXPECT_EQ(songs_started(first), 1);

    command(CommandRepeatOne); // off again: the end of the list stops the player
    ASSERT_TRUE(run_until([&] { return m_view.ends_stopped(); }));
    EXPECT_EQ(m_controller->ensure_engine().get_current_play_state(), engine_codes::StateStopped);
}

// Speex in an Ogg file: the engine knows the container but has no decoder for its coding. The
// code it answers is the one the player tells the user about, and the player stays on the song.
TEST_F(RealEngineTest, ASongWithoutADecoderShowsTheCodecErrorAndStays)
{
    FakePlayList list;
    auto const undecodable = encoded("speex.ogg", "-ar 16000 -ac 1 -c:a libspeex");
    auto const next = tone("next.wav");
    list.add(undecodable);
    list.add(next);

    command(CommandPlay);
    ASSERT_TRUE(run_until([&] { return m_view.saw("box CODEC ERROR"); }));
    EXPECT_FALSE(run_until([&] { return songs_started(next) > 0; }, 500ms)) << "no automatic advance";
    EXPECT_EQ(songs_started(undecodable), 0);
}

// Random bytes named .mp3 (the same bytes every run): the engine refuses them. The strip says
// why, the entry is marked, the player goes on to the next song, and after a run that ended on
// the bad file Play plays again.
TEST_F(RealEngineTest, RandomBytesNamedMp3AreRefusedVisiblyAndPlayWorksAfterwards)
{
    FakePlayList list;
    auto const good = tone("good.wav");
    auto const noise = (m_files / "noise.mp3").string();
    {
        std::mt19937 random(20);
        std::string bytes(64 * 1024, '\0');
        for (auto& byte : bytes)
            byte = static_cast<char>(random() & 0xFF);
        std::ofstream(noise, std::ios::binary) << bytes;
    }
    list.add(good);
    list.add(noise);

    command(CommandPlay);
    ASSERT_TRUE(run_until([&] { return songs_started(good) == 1; }));
    ASSERT_TRUE(run_until([&] { return list.saw("failed 1 " + noise); })) << "the end of the song tries the noise";
    // The failed start says why, and so does the stop when the list runs out after it.
    ASSERT_TRUE(run_until([&] { return m_view.count("info Cannot play noise: ") == 2; }));
    EXPECT_EQ(m_view.seen.back(), "info Cannot play noise: the content is in no file format the engine knows");
    EXPECT_NE(m_publication.memory().play_state(), engine_codes::StatePlaying);

    list.current = 0;
    command(CommandPlay);
    EXPECT_TRUE(run_until([&] { return songs_started(good) == 2; })) << "Play plays again";
    EXPECT_TRUE(run_until([&] { return m_publication.memory().play_state() == engine_codes::StatePlaying; }));
}

} // namespace
} // namespace velmora::controller::test
