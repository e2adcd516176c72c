// The whole lookup on loopback: lyricsd imports a small catalogue and serves it, and the
// player's retrieval runs through the real TQSCom.so and tonesig.so.

#include "platform/core/module.h"
#include "player/service/lookup_runner.h"
#include "player/service/song_signature.h"
#include "tests/lyricsd/lyricsd_process.h"
#include "tests/support/command_output.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velmora::service {
namespace {

// The catalogue is built once in SetUpTestSuite and shared by both tests. Each test starts its own
// lyricsd process over it.
class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::filesystem::remove_all(s_folder);
        std::filesystem::create_directories(s_folder / "music");
        auto const music = s_folder / "music";
        // Word-timed lyrics beside an audio file: found by its signature.
        make_audio(music / "alpha.mp3", 440, 5, "Alpha", "First");
        // Because this file sits beside alpha.mp3, the song can be found by signature.
        write(music / "alpha.tqs", "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:01:500]By signature\r\n");
        // Plain word-timed files: found by artist, title and length (one, or one of a list).
        write(music / "Beta - Second.tqs", "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:05:600]By search\r\n");
        // The two Gamma - Twin files share a name and differ only in their last timestamp, 29.1 s
        // and 59.1 s. The search test expects them listed as 0:30 and 1:00.
        std::filesystem::create_directories(music / "short");
        std::filesystem::create_directories(music / "long");
        write(music / "short" / "Gamma - Twin.tqs", "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:29:100]Short twin\r\n");
        write(music / "long" / "Gamma - Twin.tqs", "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:59:100]Long twin\r\n");
        // Line-timed only: found by the fallback.
        write(music / "Delta - Fourth.lrc", "[00:01.00]By fallback\n[00:02.00]second line\n");
        // A second artist whose name also starts with "Del", for the partial-name search, with a
        // title containing "(Live)".
        write(music / "Delmar - Fifth (Live).lrc", "[00:01.00]Another artist\n");

        std::string const import = std::string(VELMORA_DIST_DIR "/lyricsd import --db '")
            + (s_folder / "catalogue.db").string() + "' '" + music.string() + "' > /dev/null";
        // ASSERT here only leaves SetUpTestSuite; a failed import makes the lookups fail later.
        ASSERT_EQ(std::system(import.c_str()), 0);
        // Six seconds long, with a tone frequency unlike alpha's and no tags. Tests give it names
        // to exercise every route other than the signature.
        make_audio(s_folder / "unknown.wav", 220, 6, "", ""); // a song the catalogue has not signed
    }

    static void TearDownTestSuite() { std::filesystem::remove_all(s_folder); }

    static void write(std::filesystem::path const& path, std::string const& text)
    {
        // Binary mode keeps the \r\n line ends that TQS files use.
        std::ofstream(path, std::ios::binary) << text;
    }

    static void make_audio(std::filesystem::path const& path, int frequency, int seconds, std::string const& artist,
        std::string const& title)
    {
        std::string command = "ffmpeg -loglevel error -nostdin -y -f lavfi -i sine=frequency="
            + std::to_string(frequency) + ":duration=" + std::to_string(seconds);
        // Tags are written only when an artist is given, so unknown.wav stays untagged.
        if (!artist.empty())
            command += " -metadata artist='" + artist + "' -metadata title='" + title + "' -id3v2_version 3";
        ASSERT_EQ(std::system((command + " '" + path.string() + "'").c_str()), 0);
    }

    // The length is passed separately from the audio's real length, so tests can probe how the
    // search tolerates length differences.
    static SongQuery song(std::filesystem::path const& path, std::string artist, std::string title, int length)
    {
        SongQuery query;
        query.path = path.string();
        query.artist = query.tag_artist = std::move(artist);
        query.title = query.tag_title = std::move(title);
        query.length_seconds = length;
        auto tonesig = platform::Module::load(VELMORA_DIST_DIR "/tonesig.so");
        EXPECT_TRUE(tonesig);
        if (tonesig)
            query.signature = song_signature(path, tonesig->function<GetTonesig3Function>("GetTonesig3"));
        return query;
    }

    // When nothing is found, this returns an empty placeholder, so the field checks that follow
    // fail instead of dereferencing null.
    static FoundLyrics found(LookupResult const& result)
    {
        auto const* lyrics = std::get_if<FoundLyrics>(&result.outcome);
        EXPECT_NE(lyrics, nullptr);
        return lyrics ? *lyrics : FoundLyrics { LyricForm::LineTimed, {}, {}, RequestKind::SignatureLookup };
    }

    // Lists the requests in the order they were sent, so each test can check which route answered.
    static std::vector<RequestKind> kinds(LookupResult const& result)
    {
        std::vector<RequestKind> sent;
        for (auto const& step : result.steps)
            sent.push_back(step.kind);
        return sent;
    }

    static inline std::filesystem::path s_folder
        = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / ("end-to-end-" + std::to_string(::getpid()));
};

TEST_F(EndToEnd, FindsLyricsByEveryPath)
{
    test::LyricsdProcess lyricsd(VELMORA_DIST_DIR "/lyricsd", s_folder / "catalogue.db");
    ASSERT_FALSE(lyricsd.address().empty()) << "lyricsd did not start";
    auto runner = LookupRunner::create(VELMORA_DIST_DIR);
    ASSERT_TRUE(runner) << runner.error();
    // Every service role points at the single local lyricsd.
    ServiceHosts const hosts = ServiceHosts::all_at(lyricsd.address());
    using enum RequestKind;

    // By signature: the tags are wrong on purpose; the signature alone finds the song.
    auto const by_signature = runner->run(hosts, song(s_folder / "music" / "alpha.mp3", "Wrong", "Names", 5));
    // The signature lookup hits, and the lyric is then fetched by id: two requests.
    EXPECT_EQ(kinds(by_signature), (std::vector { SignatureLookup, WordTimedById }));
    EXPECT_EQ(found(by_signature).form, LyricForm::WordTimed);
    EXPECT_NE(found(by_signature).text.find("By signature"), std::string::npos);
    EXPECT_EQ(by_signature.pings, (std::vector { StatisticsPing::SearchBegins, StatisticsPing::SignatureFoundId }));

    // By artist, title and length, within two seconds of the catalogued six.
    auto const by_search = runner->run(hosts, song(s_folder / "unknown.wav", "Beta", "Second", 7));
    // A length of 7 against the catalogued 6 is within tolerance. The search answers directly,
    // with no fetch by id.
    EXPECT_EQ(kinds(by_search), (std::vector { SignatureLookup, WordTimedSearch }));
    EXPECT_EQ(found(by_search).found_by, WordTimedSearch);
    EXPECT_NE(found(by_search).text.find("By search"), std::string::npos);

    // From a list: the twin nearest in length.
    auto const from_list = runner->run(hosts, song(s_folder / "unknown.wav", "Gamma", "Twin", 59));
    // The search returns both twins. The one nearer 59 seconds (listed as 1:00) is then fetched by
    // id as a third request.
    EXPECT_EQ(kinds(from_list), (std::vector { SignatureLookup, WordTimedSearch, WordTimedById }));
    EXPECT_NE(found(from_list).text.find("Long twin"), std::string::npos);

    // Line-timed by the fallback: no word-timed lyrics, so the line-timed search answers.
    auto const by_fallback = runner->run(hosts, song(s_folder / "unknown.wav", "Delta", "Fourth", 200));
    // At 200 seconds, neither twin-like match applies and there is no word-timed Delta file at
    // all, so the word-timed search fails.
    EXPECT_EQ(kinds(by_fallback), (std::vector { SignatureLookup, WordTimedSearch, LineTimedSearch }));
    EXPECT_EQ(found(by_fallback).form, LyricForm::LineTimed);
    // The stored "[00:01.00]" comes back as "[00:01:00]" with \r\n line ends and no trailing
    // newline.
    EXPECT_EQ(found(by_fallback).text, "[00:01:00]By fallback\r\n[00:02:00]second line");

    // Nothing anywhere.
    auto const nothing = runner->run(hosts, song(s_folder / "unknown.wav", "Nobody", "Nothing", 100));
    EXPECT_TRUE(std::holds_alternative<NoLyrics>(nothing.outcome));
    EXPECT_EQ(nothing.pings.back(), StatisticsPing::NothingFound);
}

// velmora-tool lyrics-search prints the lists the search window shows, for every artist that
// matches part of the name.
TEST_F(EndToEnd, LyricsSearchPrintsTheSearchWindowsLists)
{
    test::LyricsdProcess lyricsd(VELMORA_DIST_DIR "/lyricsd", s_folder / "catalogue.db");
    ASSERT_FALSE(lyricsd.address().empty());
    // stderr is merged so that usage errors can be inspected as well.
    auto search = [&](std::string const& arguments) {
        return test::run_command(std::string(VELMORA_DIST_DIR "/velmora-tool lyrics-search --service ")
            + lyricsd.address() + " " + arguments + " 2>&1");
    };
    // The lowercase "del" matches both Delta and Delmar. In line mode, artist rows come first,
    // then song rows of title, artist and an empty length.
    auto const line_timed = search("--artist del --mode line");
    EXPECT_EQ(line_timed.exit_code, 0) << line_timed.output;
    EXPECT_NE(line_timed.output.find("artist\t"), std::string::npos);
    EXPECT_NE(line_timed.output.find("\tDelta\n"), std::string::npos) << line_timed.output;
    EXPECT_NE(line_timed.output.find("\tDelmar\n"), std::string::npos) << line_timed.output;
    EXPECT_NE(line_timed.output.find("\tFourth\tDelta\t\n"), std::string::npos) << line_timed.output;
    EXPECT_NE(line_timed.output.find("\tFifth (Live)\tDelmar\t\n"), std::string::npos) << line_timed.output;

    // Word-timed, one artist, part of a title: its songs with their lengths.
    auto const word_timed = search("--artist gamma --title twi");
    EXPECT_EQ(word_timed.exit_code, 0) << word_timed.output;
    EXPECT_NE(word_timed.output.find("\tTwin\tGamma\t0:30\n"), std::string::npos) << word_timed.output;
    EXPECT_NE(word_timed.output.find("\tTwin\tGamma\t1:00\n"), std::string::npos) << word_timed.output;

    // No matching artist exits 1. A search without --artist exits 2.
    EXPECT_EQ(search("--artist nobody").exit_code, 1);
    EXPECT_EQ(search("--title x").exit_code, 2) << "the artist is required";
}

} // namespace
} // namespace velmora::service
