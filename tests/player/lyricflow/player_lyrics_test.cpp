// The player as a user meets its lyrics service: `velmora` of build/dist (offscreen, the null
// sink) against `lyricsd` on loopback. A song without lyrics shows the catalogue's within
// seconds, and carries them in its file once it is left; the statistics count each event once;
// a song the service does not know is asked once. A radio station whose title changes shows the
// new title's lyrics.

#include "player/publication/shared_song_memory.h"
#include "tests/engine/stream_server.h"
#include "tests/lyricsd/lyricsd_process.h"
#include "tests/player/lyricflow/player_process.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string const known_lyric = "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:01:800]Known one\r\n"
                                "[00:03:000][00:03:800]Known two\r\n[00:05:000][00:05:800]Known three\r\n";

void make_song(fs::path const& path, int frequency, int seconds, std::string const& artist, std::string const& title)
{
    std::string const command = "ffmpeg -loglevel error -nostdin -y -f lavfi -i sine=frequency="
        + std::to_string(frequency) + ":duration=" + std::to_string(seconds) + " -metadata artist='" + artist
        + "' -metadata title='" + title + "' -id3v2_version 3 -b:a 64k '" + path.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

void write(fs::path const& path, std::string const& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class PlayerLyrics : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::path(::testing::TempDir()) / ("player-lyrics-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "catalogue");
        fs::create_directories(m_folder / "music");
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Imports the catalogue folder and serves it.
    std::unique_ptr<LyricsdProcess> serve()
    {
        std::string const import = std::string(VELMORA_DIST_DIR "/lyricsd import --db '")
            + (m_folder / "catalogue.db").string() + "' '" + (m_folder / "catalogue").string() + "' > /dev/null";
        EXPECT_EQ(std::system(import.c_str()), 0);
        return std::make_unique<LyricsdProcess>(VELMORA_DIST_DIR "/lyricsd", m_folder / "catalogue.db");
    }

    // /admin/statistics as path -> count.
    static std::map<std::string, int> statistics(PlayerSetting const& player, std::string const& service)
    {
        std::map<std::string, int> counts;
        std::istringstream lines(player.tool("get " + service + "/admin/statistics").output);
        for (std::string line; std::getline(lines, line);) {
            auto const tab = line.find('\t');
            if (tab != std::string::npos && line.starts_with("/count/"))
                counts[line.substr(0, tab)] = std::atoi(line.c_str() + tab + 1);
        }
        return counts;
    }

    fs::path m_folder;
};

TEST_F(PlayerLyrics, ASongWithoutLyricsGetsTheServicesAndKeepsThemInItsFile)
{
    auto const known = m_folder / "music" / "known.mp3";
    auto const unknown = m_folder / "music" / "unknown.mp3";
    make_song(known, 440, 30, "Known", "Song");
    make_song(unknown, 330, 30, "Nobody", "Nothing");
    // The catalogue signs its copy of the known song, so the player finds it by its signature.
    fs::copy_file(known, m_folder / "catalogue" / "known.mp3");
    write(m_folder / "catalogue" / "known.tqs", known_lyric);
    auto const lyricsd = serve();
    ASSERT_FALSE(lyricsd->address().empty()) << "lyricsd did not start";

    PlayerSetting player(m_folder / "player", lyricsd->address());
    publication::SharedSongMemory block; // made first: the player shares it
    ASSERT_TRUE(block.create(player.block_name()));
    pid_t const pid = player.start({ known.string() });
    ASSERT_TRUE(wait_for([&] { return block.play_state() == 2; }, 30s)) << "the song plays";
    auto const started = std::chrono::steady_clock::now();
    ASSERT_TRUE(wait_for([&] { return block.line_count() == 3; }, 10s)) << player.trace();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "within a few seconds of the song's start";
    EXPECT_EQ(block.lyric_kind(), publication::WordTimedData);
    EXPECT_EQ(block.artist(), "Known");

    // The next song: the first one's lyrics go into its file.
    ASSERT_TRUE(player.hand_over(unknown.string()));
    ASSERT_TRUE(wait_for([&] { return block.title() == "Nothing"; }, 15s));
    ASSERT_TRUE(wait_for(
        [&] { return statistics(player, lyricsd->address())["/count/velmora/VelmoraSt305ttf.asp"] == 1; }, 15s))
        << "the service knows nothing of the second song";
    auto const read = player.tool("lyrics read '" + known.string() + "'");
    EXPECT_EQ(read.exit_code, 0);
    EXPECT_NE(read.output.find("mode\t2"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("Known three"), std::string::npos) << read.output;

    // Both again: the first reads its own lyrics now, the second is not asked again.
    ASSERT_TRUE(player.hand_over(known.string()));
    ASSERT_TRUE(wait_for([&] { return block.title() == "Song" && block.line_count() == 3; }, 15s));
    ASSERT_TRUE(player.hand_over(unknown.string()));
    ASSERT_TRUE(wait_for([&] { return block.title() == "Nothing"; }, 15s));
    std::map<std::string, int> const expected {
        { "/count/velmora/VelmoraSt301ttn.asp", 2 }, // a search begins: each song once
        { "/count/velmora/VelmoraSt302hs.asp", 1 }, // the signature named the known song
        { "/count/velmora/VelmoraSt305ttf.asp", 1 }, // nothing for the unknown one
        { "/count/velmora/VelmoraSt300mk.asp", 1 }, // word-timed lyrics from the file
        { "/count/velmora/VelmoraSt306lvf.asp", 1 }, // no lyrics, searched before
        { "/count/velmora/VelmoraSt280ptn.asp", 4 }, // every song start
        { "/count/velmora/vcount.asp", 1 }, // the start-up
    };
    ASSERT_TRUE(wait_for([&] { return statistics(player, lyricsd->address()) == expected; }, 10s))
        << player.tool("get " + lyricsd->address() + "/admin/statistics").output;
    EXPECT_TRUE(player.end(pid));
}

TEST_F(PlayerLyrics, ARadioStationsNewTitleShowsItsLyrics)
{
    auto const loop = m_folder / "music" / "loop.mp3";
    std::string const command = "ffmpeg -loglevel error -nostdin -y -f lavfi -i sine=frequency=500:duration=20 -ac 2 "
                                "-ar 44100 -b:a 128k '"
        + loop.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(loop, std::ios::binary);
    std::string const mp3((std::istreambuf_iterator<char>(in)), {});
    write(m_folder / "catalogue" / "Delta - Fourth.lrc",
        "[ar:Delta]\n[ti:Fourth]\n[00:00.50]Radio first line\n[00:02.00]Radio second line\n[01:00.00]much later\n");
    auto const lyricsd = serve();
    ASSERT_FALSE(lyricsd->address().empty());
    engine::test::StreamServer station(engine::test::StreamServer::Behaviour::IcyStream, mp3);
    station.set_titles("Intro - Jingle", "Delta - Fourth");

    PlayerSetting player(m_folder / "player", lyricsd->address());
    publication::SharedSongMemory block;
    ASSERT_TRUE(block.create(player.block_name()));
    // A first start takes only files; the station is handed over once the player is up.
    pid_t const pid = player.start({});
    ASSERT_TRUE(wait_for(
        [&] { return player.trace().find("----------- 4 ----------") != std::string::npos || ::kill(pid, 0) != 0; },
        30s));
    ASSERT_TRUE(player.hand_over(station.url()));
    // The engine adds the station's name to the title: "Intro - Jingle(Test FM)".
    ASSERT_TRUE(wait_for([&] { return block.title().starts_with("Intro - Jingle"); }, 30s)) << block.title() << "\n"
                                                                                            << player.trace();
    EXPECT_EQ(block.line_count(), 0) << "the service knows no lyrics of the first title";
    ASSERT_TRUE(wait_for([&] { return block.line_count() == 3; }, 30s)) << "the second title's lyrics arrive";
    EXPECT_EQ(block.lyric_kind(), publication::LineTimedFrame);
    ASSERT_TRUE(wait_for([&] { return player.trace().find(": Radio first line") != std::string::npos; }, 15s))
        << "the first line shows from the moment the title changed";
    EXPECT_TRUE(player.end(pid));
}

} // namespace
} // namespace velmora::test
