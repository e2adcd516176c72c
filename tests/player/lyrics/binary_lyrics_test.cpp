/*
 * Tests the reader for a lyric trailer stored at the end of an audio file. build_trailer_file
 * turns a TrailerSpec into bytes, and each test alters one field of sample_trailer() before
 * building. read_binary_lyrics parses those bytes from memory into lines and timing records, or
 * returns a TrailerFailure telling which part was bad. build_word_timed_text turns the records
 * into TQS_SYNC text, and read_binary_lyrics_text does both steps for a file on disk, giving "" on
 * any failure. The trace capture checks the lines the reader writes along the way.
 */
#include "player/lyrics/binary_lyrics.h"
#include "player/lyrics/lyric_limits.h"
#include "player/lyrics/sync_document.h"
#include "tests/common/scratch_directory.h"
#include "tests/player/lyrics/trace_capture.h"
#include "tests/player/lyrics/trailer_builder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::lyrics {
namespace {

using testing::build_trailer_file;
using testing::sample_trailer;
using testing::sample_trailer_text;
using testing::TrailerSpec;

// Every in-memory test reads through this, so the bytes never touch the disk.
std::expected<BinaryLyrics, TrailerError> read(std::string const& file)
{
    return read_binary_lyrics(memory_byte_source(file));
}

TEST(BinaryLyrics, BuildsWordTimedTextFromTextAndDivisionRecords)
{
    testing::TraceCapture trace;
    // The sample holds two text lines and five timing records; one of the five is the rap-start
    // record that produces no text.
    auto lyrics = read(build_trailer_file(sample_trailer()));
    ASSERT_TRUE(lyrics) << lyrics.error().message;
    EXPECT_EQ(lyrics->lines.size(), 2u);
    EXPECT_EQ(lyrics->timings.size(), 5u);
    EXPECT_EQ(build_word_timed_text(*lyrics), sample_trailer_text);

    auto traced = trace.text();
    EXPECT_NE(traced.find("equal..\r\n"), std::string::npos);
    // The lines are traced with two-digit indices, one line per CRLF.
    EXPECT_NE(traced.find("(00)Hello world\r\n(01)Bye\r\n"), std::string::npos);
    // The rap-start record is listed but gives no segment.
    EXPECT_NE(traced.find("LINE:1\tPOS:0\tLEN:3\tSKIP:0\tTLINE:1\tATTR:rap-stat\tSTIME:4000\tETIME:4500\r\n"),
        std::string::npos);
    EXPECT_EQ(std::string(sample_trailer_text).find("[00:04:000]"), std::string::npos);

    SyncDocument document;
    ASSERT_TRUE(document.parse(sample_trailer_text));
    // reduce() keeps one tag per line in hundredths, so the word-timed text folds down to two
    // line-timed lines.
    EXPECT_EQ(document.reduce(), "[00:01:00]Hello world\r\n[00:02:50]Bye\r\n");
}

TEST(BinaryLyrics, SegmentOutsideItsLineIsEmpty)
{
    auto layout = sample_trailer();
    // Bytes 20 to 28 lie outside the line the record points at, so the segment keeps its two time
    // tags but has no text.
    layout.timings = { { .begin = 1000, .end = 1400, .position = 20, .length = 9, .text_line = 1 } };
    auto lyrics = read(build_trailer_file(layout));
    ASSERT_TRUE(lyrics);
    EXPECT_EQ(build_word_timed_text(*lyrics),
        "TQS_SYNC 1.0.0.0\r\nTitle=Song Part\r\nSinger=Singer\r\n\r\n[00:01:000][00:01:400]\r\n");
}

TEST(BinaryLyrics, NoSegmentGivesTheEmptyText)
{
    testing::TraceCapture trace;
    auto layout = sample_trailer();
    // One record carries attribute 1 and the other points at a third line, when the sample has
    // only two lines. Neither yields a segment, and no segment means the whole result is "", with
    // a check line traced.
    layout.timings = {
        { .begin = 1000, .end = 1400, .length = 3, .attribute = 1 },
        { .begin = 1000, .end = 1400, .length = 3, .text_line = 3 },
    };
    auto lyrics = read(build_trailer_file(layout));
    ASSERT_TRUE(lyrics);
    EXPECT_EQ(build_word_timed_text(*lyrics), "");
    EXPECT_NE(trace.text().find("Check : Get Lyrics\r\n"), std::string::npos);
}

TEST(BinaryLyrics, FullSlotsAndMissingSongInformation)
{
    auto layout = sample_trailer();
    // The 30-byte line is cut to its 24-byte slot, so position 20, length 4 gives "zzzz", bytes 20
    // to 23. Without song information the header becomes "Title= " and an empty Singer, with no
    // blank line after it.
    layout.lines = { std::string(30, 'z') };
    layout.timings = { { .begin = 1, .end = 2, .position = 20, .length = 4 } };
    layout.song_information = false;
    auto lyrics = read(build_trailer_file(layout));
    ASSERT_TRUE(lyrics);
    EXPECT_EQ(lyrics->lines[0], std::string(24, 'z'));
    EXPECT_EQ(
        build_word_timed_text(*lyrics), "TQS_SYNC 1.0.0.0\r\nTitle= \r\nSinger=\r\n[00:00:001][00:00:002]zzzz\r\n");
}

// One damaged-trailer case: its name becomes the test name, damage edits the spec, and failure is
// the TrailerFailure expected from the read.
struct DamageCase {
    char const* name;
    void (*damage)(TrailerSpec&);
    std::optional<TrailerFailure> failure; // nullopt: read, possibly with fewer records
};

class DamagedTrailer : public ::testing::TestWithParam<DamageCase> { };

// Only the failure kind is compared; the message is printed to help diagnose a mismatch.
TEST_P(DamagedTrailer, GivesTheNeutralResult)
{
    auto layout = sample_trailer();
    GetParam().damage(layout);
    auto file = build_trailer_file(layout);
    auto lyrics = read(file);
    if (GetParam().failure) {
        ASSERT_FALSE(lyrics);
        EXPECT_EQ(lyrics.error().failure, *GetParam().failure) << lyrics.error().message;
    } else {
        ASSERT_TRUE(lyrics) << lyrics.error().message;
    }
}

// Line count -1, INT32_MIN or 3 (the chunk holds two lines), and line-chunk offsets past the end,
// below the start or without the magic, all fail as LineChunk. Timing chunks that run backwards or
// past the file fail as TimingChunk. A partial record and another layout type still read. The line
// limit is exact: max_lyric_lines lines pass, and one more fails.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedTrailer,
    ::testing::Values(
        DamageCase { "LineCountMinusOne", [](TrailerSpec& s) { s.line_count = -1; }, TrailerFailure::LineChunk },
        DamageCase { "LineCountTwoToTheThirtyFirst", [](TrailerSpec& s) { s.line_count = INT32_MIN; },
            TrailerFailure::LineChunk },
        DamageCase { "LineCountPastTheChunk", [](TrailerSpec& s) { s.line_count = 3; }, TrailerFailure::LineChunk },
        DamageCase {
            "LineChunkPastTheEnd", [](TrailerSpec& s) { s.line_chunk = 0x7FFFFFF0; }, TrailerFailure::LineChunk },
        DamageCase {
            "LineChunkBeforeTheStart", [](TrailerSpec& s) { s.line_chunk = 0xFFFFFF00; }, TrailerFailure::LineChunk },
        DamageCase { "LineChunkWithoutMagic", [](TrailerSpec& s) { s.line_chunk = 10; }, TrailerFailure::LineChunk },
        DamageCase { "TimingChunkBackwards", [](TrailerSpec& s) { s.timing_end = 1000; }, TrailerFailure::TimingChunk },
        DamageCase {
            "TimingEndPastTheFile", [](TrailerSpec& s) { s.timing_end = 0xFFFFFFFF; }, TrailerFailure::TimingChunk },
        DamageCase { "PartialTimingRecord", [](TrailerSpec& s) { s.timing_tail = "0123456789"; }, std::nullopt },
        DamageCase { "OtherLayoutType", [](TrailerSpec& s) { s.layout_type = 18; }, std::nullopt },
        DamageCase { "MoreLinesThanALyric", [](TrailerSpec& s) { s.lines.assign(max_lyric_lines + 1, "la"); },
            TrailerFailure::LineChunk },
        DamageCase { "AsManyLinesAsALyricMayHave", [](TrailerSpec& s) { s.lines.assign(max_lyric_lines, "la"); },
            std::nullopt }),
    [](auto const& info) { return std::string(info.param.name); });

// Records that all point at one short line could make a text of any length.
TEST(BinaryLyrics, TextLongerThanALyricIsRefused)
{
    auto layout = sample_trailer();
    layout.timings = { { .begin = 1000, .end = 1400, .position = 0, .length = 1 } };
    // A segment is its two tags and "a" (23 bytes); followed by a space, the space's 23 more.
    for (auto [line, bytes] : { std::pair { "ab", 23u }, { "a b", 46u } }) {
        layout.lines = { line };
        // fitting segments make a text just under max_lyric_text. For "ab" each segment is 23
        // bytes, so (max_lyric_text - 100) / 23 of them stay under the limit, while 200 more push
        // the text past it and the result becomes "".
        std::size_t const fitting = (max_lyric_text - 100) / bytes;
        layout.timings.resize(fitting, layout.timings.front());
        auto lyrics = read(build_trailer_file(layout));
        ASSERT_TRUE(lyrics);
        EXPECT_GT(build_word_timed_text(*lyrics).size(), max_lyric_text - 200) << line;
        layout.timings.resize(fitting + 200, layout.timings.front());
        lyrics = read(build_trailer_file(layout));
        ASSERT_TRUE(lyrics);
        EXPECT_EQ(build_word_timed_text(*lyrics), "") << line;
        // Cut back to one record so the next line starts again from a single segment.
        layout.timings.resize(1);
    }
}

TEST(BinaryLyrics, PartialRecordAtTheEndIsLeftUnread)
{
    auto layout = sample_trailer();
    layout.timing_tail = "0123456789";
    auto lyrics = read(build_trailer_file(layout));
    ASSERT_TRUE(lyrics);
    // The 10-byte tail is not a whole record, so the count stays at the sample's five.
    EXPECT_EQ(lyrics->timings.size(), 5u);
}

TEST(BinaryLyrics, FilesWithoutControlRecord)
{
    // The control record is 256 bytes at the very end. An empty file and a 255-byte file are too
    // short to hold it.
    EXPECT_EQ(read("").error().failure, TrailerFailure::NoControlRecord);
    EXPECT_EQ(read(std::string(255, 'C')).error().failure, TrailerFailure::NoControlRecord);
    auto file = build_trailer_file(sample_trailer());
    file += "x"; // the control record is no longer 256 bytes before the end
    EXPECT_EQ(read(file).error().failure, TrailerFailure::NoControlRecord);
    // Exactly 256 bytes that begin with the magic, pointing nowhere sensible.
    std::string bare = "CTAG" + std::string(252, '\xFF');
    // A control record that is found but whose offsets point nowhere fails later, at the line
    // chunk, not at NoControlRecord.
    EXPECT_EQ(read(bare).error().failure, TrailerFailure::LineChunk);
}

// m_path is not created until write() is called, so a test that never writes reads a file that
// does not exist.
class TrailerFile : public ::testing::Test {
protected:
    void write(std::string const& bytes) { test::write_bytes(m_path, bytes); }

    test::ScratchDirectory m_scratch;
    std::filesystem::path m_path { m_scratch / "song.mp3" };
};

TEST_F(TrailerFile, ReadsTheTextFromAFile)
{
    write(build_trailer_file(sample_trailer()));
    EXPECT_EQ(read_binary_lyrics_text(m_path), sample_trailer_text);
}

TEST_F(TrailerFile, TracesWhyItGaveNothing)
{
    testing::TraceCapture trace;
    // Each traced cause ("No file!!!", "Fail : Get Lyrics", "Fail : Get Sync") is followed by the
    // shared "Error : Get Info" line.
    EXPECT_EQ(read_binary_lyrics_text(m_path), "");
    EXPECT_NE(trace.text().find("No file!!!\r\nError : Get Info\r\n"), std::string::npos);

    auto layout = sample_trailer();
    layout.line_count = -1;
    write(build_trailer_file(layout));
    EXPECT_EQ(read_binary_lyrics_text(m_path), "");
    EXPECT_NE(trace.text().find("Fail : Get Lyrics\r\nError : Get Info\r\n"), std::string::npos);

    layout = sample_trailer();
    // A timing end of 5 lies before the timing chunk can begin, so lines are read but sync is not.
    layout.timing_end = 5;
    write(build_trailer_file(layout));
    EXPECT_EQ(read_binary_lyrics_text(m_path), "");
    EXPECT_NE(trace.text().find("Fail : Get Sync\r\nError : Get Info\r\n"), std::string::npos);
}

TEST_F(TrailerFile, FolderIsNoFile)
{
    EXPECT_EQ(read_binary_lyrics_text(m_scratch.path()), "");
}

// Opening a FIFO for reading would wait for a writer; a child ended by an alarm should it hang.
TEST_F(TrailerFile, FifoIsNoFile)
{
    ASSERT_EQ(::mkfifo(m_path.c_str(), 0600), 0);
    auto const read = [&] {
        ::alarm(20);
        // Runs in the EXPECT_EXIT child; _Exit skips destructors and atexit handlers copied from
        // the parent, and exit code 0 means the read returned "".
        std::_Exit(read_binary_lyrics_text(m_path).empty() ? 0 : 1);
    };
    EXPECT_EXIT(read(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace velmora::lyrics
