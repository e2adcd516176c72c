// Contributions from end to end, with the programs as a service's users and maintainers run
// them: velmora-tool lyrics-upload offers a song's lyrics, `lyricsd pending` and `accept` take
// them in, and the player's lookup finds them, on each store; and two lyricsd processes over one
// PostgreSQL database answer alike.

#include "platform/core/module.h"
#include "player/service/lookup_runner.h"
#include "player/service/song_signature.h"
#include "tests/lyricsd/lyricsd_process.h"
#include "tests/lyricsd/store_kind.h"
#include "tests/support/command_output.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velmora::service {
namespace {

using test::StoreKind;

// Each call hands back the same shared server, so every test in the file uses one PostgreSQL
// instance; whether it is running is checked in use().
test::PostgresServer& postgres()
{
    return test::shared_postgres_server();
}

// Paths to the built programs. The tests run them as shell commands, just as a user would.
std::string const lyricsd = VELMORA_DIST_DIR "/lyricsd";
std::string const velmora_tool = VELMORA_DIST_DIR "/velmora-tool";

// Base fixture: each test gets an empty folder and a store location. Both LyricsdProcess and the
// lyricsd commands take that location as their --db.
class Flow : public ::testing::Test {
protected:
    void use(StoreKind store)
    {
        // Clearing first means files left by an earlier run with the same process id cannot leak
        // into this test.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        // For SQLite the location is a database file inside the fresh folder. For PostgreSQL it is
        // whatever create_database returns.
        if (store == StoreKind::Sqlite) {
            m_location = (m_folder / "catalogue.db").string();
            return;
        }
        // GTEST_SKIP only returns from use(). Because use() is called from SetUp, the test body is
        // then skipped as well.
        if (!postgres().running())
            GTEST_SKIP() << postgres().problem();
        // The static counter gives each test a new database, so the first is flow_1 and the next
        // flow_2. Each test therefore starts empty, and its first upload is numbered contribution
        // 1.
        static int databases = 0;
        auto const made = postgres().create_database("flow_" + std::to_string(++databases));
        ASSERT_TRUE(made) << made.error();
        m_location = *made;
    }

    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // ffmpeg generates a five-second sine tone tagged with artist and title. The lyric is written
    // to a .tqs file with the same stem beside it. The upload test later finds this text in the
    // pending contribution.
    std::filesystem::path make_song(std::string const& name, int frequency, std::string const& artist,
        std::string const& title, std::string const& lyric)
    {
        auto const audio = m_folder / (name + ".mp3");
        auto const made = test::run_command("ffmpeg -loglevel error -nostdin -y -f lavfi -i sine=frequency="
            + std::to_string(frequency) + ":duration=5 -metadata artist='" + artist + "' -metadata title='" + title
            + "' -id3v2_version 3 '" + audio.string() + "' 2>&1");
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; a failed ffmpeg run still returns the path.
        EXPECT_EQ(made.exit_code, 0) << made.output;
        // Binary mode keeps the lyric's \r\n bytes exactly as given.
        std::ofstream(m_folder / (name + ".tqs"), std::ios::binary) << lyric;
        return audio;
    }

    // Sets both the chosen and the tag names. The length is 5 to match the generated audio. The
    // signature comes from tonesig.so's GetTonesig3; if the module fails to load, the signature
    // stays unset and the failure is recorded.
    static SongQuery song(std::filesystem::path const& path, std::string const& artist, std::string const& title)
    {
        SongQuery query;
        query.path = path.string();
        query.artist = query.tag_artist = artist;
        query.title = query.tag_title = title;
        query.length_seconds = 5;
        auto tonesig = platform::Module::load(VELMORA_DIST_DIR "/tonesig.so");
        EXPECT_TRUE(tonesig);
        if (tonesig)
            query.signature = song_signature(path, tonesig->function<GetTonesig3Function>("GetTonesig3"));
        return query;
    }

    // The lyric found for the song, or what happened instead.
    static std::string lookup(std::string const& address, SongQuery const& query)
    {
        auto runner = LookupRunner::create(VELMORA_DIST_DIR);
        if (!runner)
            return runner.error();
        auto const result = runner->run(ServiceHosts::all_at(address), query, false);
        auto const* found = std::get_if<FoundLyrics>(&result.outcome);
        // Yields the request that found the lyric followed by its text, for example "word-timed
        // lyrics by id: " plus the lyric.
        return found ? std::string(request_name(found->found_by)) + ": " + found->text : "no lyrics";
    }

    test::CommandOutcome lyricsd_command(std::string const& command) const
    {
        // stderr is merged into the output so that failure messages can be matched too.
        return test::run_command(lyricsd + " " + command + " --db '" + m_location + "' 2>&1");
    }

    // The process id in the folder name keeps concurrently running test binaries apart.
    std::filesystem::path m_folder
        = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / ("contribution-flow-" + std::to_string(::getpid()));
    std::string m_location;
};

class ContributionFlow : public Flow, public ::testing::WithParamInterface<StoreKind> {
protected:
    void SetUp() override { use(GetParam()); }
};

class SharedDatabase : public Flow {
protected:
    void SetUp() override { use(StoreKind::Postgres); }
};

// The song should not be found before the upload, nor after it, but only once it has been
// accepted.
TEST_P(ContributionFlow, AnUploadIsFoundOnceAccepted)
{
    std::string const lyric = "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:01:500]Offered words\r\n";
    auto const audio = make_song("offered", 330, "Uniform", "Victor", lyric);
    test::LyricsdProcess service(lyricsd, m_location);
    ASSERT_FALSE(service.address().empty()) << "lyricsd did not start";
    auto const query = song(audio, "Uniform", "Victor");
    EXPECT_EQ(lookup(service.address(), query), "no lyrics");

    auto const offered
        = test::run_command(velmora_tool + " lyrics-upload '" + audio.string() + "' --service " + service.address());
    EXPECT_EQ(offered.exit_code, 0) << offered.output;
    EXPECT_NE(offered.output.find("pending as contribution 1"), std::string::npos) << offered.output;
    // A second upload of the same song is refused with 409 and exit code 1. The first upload is
    // still only pending, so the lookup still finds nothing.
    auto const again
        = test::run_command(velmora_tool + " lyrics-upload '" + audio.string() + "' --service " + service.address());
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_NE(again.output.find("refused (409)"), std::string::npos) << again.output;
    EXPECT_EQ(lookup(service.address(), query), "no lyrics");

    // The listing is tab-separated: id, form and client address first, then the length as 0:05,
    // the artist and the title.
    auto const listed = lyricsd_command("pending");
    EXPECT_EQ(listed.exit_code, 0) << listed.output;
    EXPECT_TRUE(listed.output.starts_with("1\tword-timed\t127.0.0.1\t")) << listed.output;
    EXPECT_NE(listed.output.find("\t0:05\tUniform\tVictor\n"), std::string::npos) << listed.output;
    auto const shown = lyricsd_command("pending 1");
    // value_or("?") makes a missing signature fail the match visibly instead of matching an empty
    // string.
    EXPECT_NE(shown.output.find("signature " + query.signature.value_or("?") + "\n\nTQS_SYNC"), std::string::npos)
        << shown.output;

    auto const accepted = lyricsd_command("accept 1");
    EXPECT_EQ(accepted.exit_code, 0) << accepted.output;
    EXPECT_EQ(accepted.output, "accepted contribution 1 as song 1\n");
    // A contribution already accepted cannot be accepted again.
    EXPECT_EQ(lyricsd_command("accept 1").exit_code, 1);
    // The signature the tool sent finds the song, whatever the names.
    EXPECT_EQ(lookup(service.address(), song(audio, "Other", "Names")), "word-timed lyrics by id: " + lyric);
}

// Two processes over one database: the same answers, and an upload through one is found through
// the other once accepted.
TEST_F(SharedDatabase, TwoProcessesAnswerAlike)
{
    // The catalogue is imported from one line-timed file and one word-timed file before either
    // process starts.
    auto const music = m_folder / "music";
    std::filesystem::create_directories(music);
    std::ofstream(music / "Whiskey - Xray.lrc") << "[00:01.00]Imported line\n";
    std::ofstream(music / "Yankee - Zulu.tqs") << "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:05:000]Imported words\r\n";
    auto const imported = test::run_command(lyricsd + " import --db '" + m_location + "' '" + music.string() + "'");
    ASSERT_EQ(imported.exit_code, 0) << imported.output;

    // Both processes are opened on the same PostgreSQL database.
    test::LyricsdProcess first(lyricsd, m_location);
    test::LyricsdProcess second(lyricsd, m_location);
    ASSERT_FALSE(first.address().empty() || second.address().empty()) << "lyricsd did not start";
    // An untagged tone with empty lyrics. It is queried under each imported artist and title, so
    // it can only be found by name.
    auto const unknown = make_song("unknown", 220, "", "", "");
    for (auto const& [artist, title] : { std::pair { "Whiskey", "Xray" }, std::pair { "Yankee", "Zulu" } }) {
        auto const query = song(unknown, artist, title);
        std::string const through_first = lookup(first.address(), query);
        EXPECT_NE(through_first, "no lyrics") << artist;
        EXPECT_EQ(lookup(second.address(), query), through_first) << artist;
    }

    // The upload goes through the first process, but the lookups below go through the second, and
    // then through both after acceptance.
    auto const audio = make_song("offered", 440, "Alfa", "Bravo", "[00:01:00]Offered line\r\n");
    auto const offered
        = test::run_command(velmora_tool + " lyrics-upload '" + audio.string() + "' --service " + first.address());
    ASSERT_EQ(offered.exit_code, 0) << offered.output;
    auto const query = song(audio, "Alfa", "Bravo");
    EXPECT_EQ(lookup(second.address(), query), "no lyrics");
    // The database is new for this test, so the upload is contribution 1.
    ASSERT_EQ(lyricsd_command("accept 1").exit_code, 0);
    // The uploaded text has no TQS_SYNC header and is found by the line-timed search, through both
    // processes alike.
    EXPECT_EQ(lookup(second.address(), query), "line-timed search: [00:01:00]Offered line");
    EXPECT_EQ(lookup(first.address(), query), "line-timed search: [00:01:00]Offered line");
}

INSTANTIATE_TEST_SUITE_P(
    , ContributionFlow, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), test::store_name);

} // namespace
} // namespace velmora::service
