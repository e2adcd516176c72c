// velmora-tool lyrics, run as a user runs it.

#include "tests/common/scratch_directory.h"
#include "tests/modules/lyrictag/audio_fixtures.h"
#include "tests/support/command_output.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace velmora::lyrics {
namespace {

// Exit status and standard output of one tool run.
struct Run {
    int status;
    std::string output;
};

// Environment assignments go before the command so the shell sets them for the tool alone;
// standard error is discarded so output holds only standard output.
Run tool(std::string const& arguments, std::string const& environment = {})
{
    std::string command
        = environment + " " + std::string(VELMORA_DIST_DIR) + "/velmora-tool lyrics " + arguments + " 2>/dev/null";
    auto outcome = test::run_command(command);
    return { outcome.exit_code, std::move(outcome.output) };
}

TEST(LyricsTool, ShowFollowAndConvert)
{
    test::ScratchDirectory scratch;
    auto file = (scratch / "song.txt").string();
    test::write_bytes(file, "[00:10:00]ten\r\nuntagged\r\n[00:20:00]twenty");

    // show prints the kind, then index, time in hundredths and text per line; the untagged line
    // shows time 0 and no text.
    EXPECT_EQ(tool("show " + file).output, "kind\t1\n0\t1000\tten\n1\t0\t\n2\t2000\ttwenty\n");
    // follow prints each announced line with its next time: 9690 is too early, 9700 shows "ten",
    // the repeated 9700 shows the untagged line, 19700 shows "twenty" and 30000 nothing. "ten" has
    // next time 0 because the line after it is untimed.
    EXPECT_EQ(tool("follow " + file + " 9690 9700 9700 19700 30000").output,
        "0\t1000\tten\t0\n1\t0\t\t2000\n2\t2000\ttwenty\t0\n");
    EXPECT_EQ(tool("text --offset -400 " + file).output, "[00:09:60]ten\r\n[00:00:05]\r\n[00:19:60]twenty");
    EXPECT_EQ(tool("to-lrc " + file).output, "[00:10.00]ten\n[00:20.00]twenty\n");

    auto lrc = (scratch / "song.lrc").string();
    test::write_bytes(lrc, "[00:02.50][00:01.00]again\n");
    // Both tags of the one LRC line become their own lines, sorted by time.
    EXPECT_EQ(tool("from-lrc " + lrc).output, "[00:01:00]again\r\n[00:02:50]again");

    // Plain text has no trailer to read, show needs a file, and follow needs numeric times; each
    // exits nonzero.
    EXPECT_NE(tool("trailer " + file).status, 0);
    EXPECT_NE(tool("show").status, 0);
    EXPECT_NE(tool("follow " + file + " soon").status, 0);
}

// What from-lrc writes, show reads back timed: a time our tags cannot hold ("[99:60.00]" would
// become a three-digit minute) is no time tag, and its line is left out.
TEST(LyricsTool, FromLrcWritesOnlyTagsTheReaderTakes)
{
    test::ScratchDirectory scratch;
    auto lrc = (scratch / "edge.lrc").string();
    test::write_bytes(lrc, "[99:60.00]over\n[00:60.00]sixty\n[99:59.99]last\n[00:01.00]first\n");
    auto converted = tool("from-lrc " + lrc);
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(converted.output, "[00:01:00]first\r\n[99:59:99]last");
    auto ours = (scratch / "edge.txt").string();
    test::write_bytes(ours, converted.output);
    // Times print in hundredths: 99:59:99 is 99 × 6000 + 59 × 100 + 99 = 599999, and 00:01:00 is
    // 100.
    EXPECT_EQ(tool("show " + ours).output, "kind\t1\n0\t100\tfirst\n1\t599999\tlast\n");
}

TEST(LyricsTool, SongsWithKoreanNamesUnderCp949)
{
    test::ScratchDirectory scratch;
    auto const song = scratch / "\xEB\x85\xB8\xEB\x9E\x98.mp3";
    lyrictag::testing::make_audio(lyrictag::testing::kind_samples[0], song);
    auto const lyric = (scratch / "song.txt").string();
    test::write_bytes(lyric, "[00:00:50]one\r\n[00:00:90]two");
    std::string const cp949 = "VELMORA_CODEPAGE=CP949";
    // Single quotes keep the path, with its non-ASCII bytes, as one shell argument.
    std::string const quoted = "'" + song.string() + "'";

    EXPECT_EQ(tool("write " + quoted + " " + lyric, cp949).status, 0);
    // After writing, read reports mode 1 and the stored text; after deleting, mode 0 and no text.
    EXPECT_EQ(tool("read " + quoted, cp949).output, "mode\t1\n[00:00:50]one\r\n[00:00:90]two");
    EXPECT_EQ(tool("delete " + quoted, cp949).status, 0);
    EXPECT_EQ(tool("read " + quoted, cp949).output, "mode\t0\n");
}

// The demo song made at build time carries its word-timed lyrics in its own tag, and the lyric
// file beside it is word-timed too, as README says.
TEST(LyricsTool, TheDemoSongCarriesWordTimedLyrics)
{
    std::filesystem::path const demo = std::filesystem::path(VELMORA_DIST_DIR) / "Demo";
    // The demo is absent when its build tools are missing, so the test is skipped rather than
    // failed.
    if (!std::filesystem::exists(demo / "velmora-demo.mp3"))
        GTEST_SKIP() << "the demo song is made only where espeak-ng and FFmpeg are installed";
    auto const read = tool("read " + (demo / "velmora-demo.mp3").string());
    EXPECT_EQ(read.status, 0);
    // Mode 2 and kind 2 mark word-timed lyrics in the tag and in the lyric file beside it.
    EXPECT_TRUE(read.output.starts_with("mode\t2\nTQS_SYNC 1.0.0.0")) << read.output.substr(0, 200);
    EXPECT_NE(read.output.find("]Welcome[00:00:000][00:00:000] "), std::string::npos) << "timed word by word";
    auto const shown = tool("show " + (demo / "velmora-demo.tqs").string());
    EXPECT_TRUE(shown.output.starts_with("kind\t2\n")) << shown.output.substr(0, 200);
}

} // namespace
} // namespace velmora::lyrics
