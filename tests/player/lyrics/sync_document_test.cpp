#include "player/lyrics/sync_document.h"

#include <gtest/gtest.h>

namespace velmora::lyrics {
namespace {

std::string const header = "TQS_SYNC 1.0.0.0\r\nTitle=A B\r\nSinger=C\r\n";
// The third segment is a single space with both times zero.
std::string const hello_line
    = "[00:01:000][00:01:400]Hel[00:01:400][00:01:800]lo[00:00:000][00:00:000] [00:02:000][00:02:500]world";
std::string const bye_line = "[00:03:000][00:03:500]Bye";
std::string const song = header + hello_line + "\r\n" + bye_line + "\r\n";

struct DetectionCase {
    std::string text;
    bool word_timed;
};

TEST(WordTimedDetection, NeedsTheFirstLineAndMoreThanNineteenBytes)
{
    // Detection needs the version line at the very start, after at most one '?', ended by CRLF,
    // and a total above 19 bytes. The 18-byte line plus "A" makes 19 and fails, while plus "AB"
    // makes 20 and passes.
    DetectionCase const cases[] = {
        { "TQS_SYNC 1.0.0.0\r\nAB", true },
        { "?TQS_SYNC 1.0.0.0\r\nA", true },
        { "?TQS_SYNC 1.0.0.0\r\n", false }, // 19 bytes
        { "TQS_SYNC 1.0.0.0\r\nA", false },
        { "TQS_SYNC 1.0.0.0\nABCDEF", false },
        { "??TQS_SYNC 1.0.0.0\r\nAB", false },
        { "TQS_SYNC 1.0.0.1\r\nAB", false },
        { "[00:01:00]TQS_SYNC 1.0.0.0\r\n", false },
    };
    for (auto const& each : cases)
        EXPECT_EQ(is_word_timed_text(each.text), each.word_timed) << each.text;
}

TEST(SyncDocumentParse, ReadsHeaderLinesAndSegments)
{
    SyncDocument document;
    ASSERT_TRUE(document.parse(song));
    // The header is everything before the first timed line, its line break included.
    EXPECT_EQ(document.header(), header);
    ASSERT_EQ(document.lines().size(), 2u);
    auto const& hello = document.lines()[0];
    ASSERT_EQ(hello.segments.size(), 4u);
    EXPECT_EQ(hello.segments[0].text, "Hel");
    EXPECT_EQ(hello.segments[0].begin, 1000u);
    EXPECT_EQ(hello.segments[0].end, 1400u);
    EXPECT_TRUE(hello.segments[2].is_space());
    EXPECT_EQ(hello.segments[3].end, 2500u);
    // The line's text joins its segments' texts, the zero-timed space included.
    EXPECT_EQ(hello.text, "Hello world");
    EXPECT_EQ(document.lines()[1].index, 1);
    // Reduction keeps one time per line: the first segment's 1,000 ms, written in hundredths as
    // [00:01:00].
    EXPECT_EQ(document.reduce(), "[00:01:00]Hello world\r\n[00:03:00]Bye\r\n");
    EXPECT_EQ(document.text(), song);
}

TEST(SyncDocumentParse, QuestionMarkBeforeTheFirstLineIsKept)
{
    SyncDocument document;
    ASSERT_TRUE(document.parse("?" + song));
    EXPECT_EQ(document.header(), "?" + header);
    EXPECT_EQ(document.lines().size(), 2u);
}

TEST(SyncDocumentParse, HeaderWithoutTimedLinesYieldsNothing)
{
    SyncDocument document;
    EXPECT_FALSE(document.parse(header + "just words\r\nmore words\r\n"));
    EXPECT_TRUE(document.empty());
    // A header line with no line break after it leaves no lines at all.
    EXPECT_FALSE(document.parse("TQS_SYNC 1.0.0.0"));
    // The first line is the header's own even when it looks timed.
    EXPECT_FALSE(document.parse(bye_line + "\r\nno tags"));
}

TEST(SyncDocumentParse, KeepsFiveHundredLines)
{
    std::string text = header;
    // 501 lines exceed max_lines, and only the first ones are kept, so the last is numbered 499.
    for (int i = 0; i < 501; ++i)
        text += "[00:01:000][00:01:500]line " + std::to_string(i) + "\r\n";
    SyncDocument document;
    ASSERT_TRUE(document.parse(text));
    ASSERT_EQ(document.lines().size(), SyncDocument::max_lines);
    EXPECT_EQ(document.lines().back().text, "line 499");
}

TEST(SyncDocumentParse, LastLineWithoutBreakNeedsMoreThanTwentyThreeBytes)
{
    SyncDocument document;
    document.parse(header + bye_line); // 25 bytes
    EXPECT_EQ(document.lines().size(), 1u);
    // So an unbroken last line is kept only when it is longer than 23 bytes.
    document.parse(header + bye_line + "\r\n" + "[00:04:000][00:04:500]X"); // 23 bytes
    EXPECT_EQ(document.lines().size(), 1u);
}

TEST(SyncDocumentParse, BracketsThatOpenNoTagsAreText)
{
    // "[b]" is no tag, so it stays in the first segment's text.
    auto line = parse_word_timed_line("[00:01:000][00:01:400]a[b]c[00:02:000][00:02:500]d");
    ASSERT_EQ(line.segments.size(), 2u);
    EXPECT_EQ(line.segments[0].text, "a[b]c");
    EXPECT_TRUE(parse_word_timed_line("no tags [at] all").segments.empty());
    // A second tag that is cut short leaves the line without segments.
    EXPECT_TRUE(parse_word_timed_line("[00:01:000][00:01:4").segments.empty());
}

TEST(SyncDocumentParse, LineTextIsCutToItsBuffer)
{
    auto line = parse_word_timed_line("[00:01:000][00:01:400]" + std::string(2000, 'x'));
    ASSERT_EQ(line.segments.size(), 1u);
    // The segment keeps all 2,000 characters while the line's text stops at max_text.
    EXPECT_EQ(line.segments[0].text.size(), 2000u);
    EXPECT_EQ(line.text.size(), SyncLine::max_text);
}

TEST(SyncDocumentParse, TenMegabyteLineIsKeptWithinItsBounds)
{
    SyncDocument document;
    ASSERT_TRUE(document.parse(header + "[00:01:000][00:01:400]" + std::string(10 << 20, 'x') + "\r\n"));
    ASSERT_EQ(document.lines().size(), 1u);
    EXPECT_EQ(document.lines()[0].text.size(), SyncLine::max_text);
    EXPECT_EQ(document.reduce(), ""); // too long to show
    // Writing back leaves the overlong line out, so only the header remains.
    EXPECT_EQ(document.text(), header);
}

TEST(LineEndMarker, EndsTheShownLineAndIsWrittenBack)
{
    std::string text = header + "[00:01:000][00:01:400]Good[00:01:400][00:01:800]#@ x\r\n" + bye_line + "\r\n"
        + "[00:05:000][00:05:500]#@\r\n";
    SyncDocument document;
    ASSERT_TRUE(document.parse(text));
    auto const& marked = document.lines()[0].segments[1];
    // A segment starting with "#@ " ends its shown line. The marker and the space are stripped
    // from the segment but kept in the line's text.
    EXPECT_FALSE(marked.continues);
    EXPECT_EQ(marked.text, "x");
    EXPECT_EQ(document.lines()[0].text, "Good#@ x");
    auto const& at_end = document.lines()[2].segments[0];
    EXPECT_FALSE(at_end.continues);
    EXPECT_EQ(at_end.text, "");
    // The marked line runs on into the next; a line that is only a marker shows nothing.
    EXPECT_EQ(document.reduce(), "[00:01:00]GoodBye\r\n");
    EXPECT_EQ(document.text(), text);
}

TEST(SyncDocumentWrite, OffsetMovesNonZeroTimes)
{
    SyncDocument document;
    document.parse(song);
    // Only non-zero times move, so the space segment keeps [00:00:000].
    EXPECT_EQ(document.text(500),
        header
            + "[00:01:500][00:01:900]Hel[00:01:900][00:02:300]lo[00:00:000][00:00:000] [00:02:500][00:03:000]world\r\n"
              "[00:03:500][00:04:000]Bye\r\n");
    // -1,200 ms takes the first segment below zero: it starts at 0.05 s.
    EXPECT_TRUE(document.text(-1200).starts_with(header + "[00:00:050][00:00:200]Hel"));
}

TEST(SyncDocumentWrite, LastLineOfOneSpaceSegmentIsLeftOut)
{
    SyncDocument document;
    // The extra line of one zero-timed space is parsed as a third line, yet writing back drops it.
    document.parse(song + "[00:00:000][00:00:000] \r\n");
    EXPECT_EQ(document.lines().size(), 3u);
    EXPECT_EQ(document.text(), song);
}

TEST(SyncDocumentWrite, OutputIsCutToWholeLines)
{
    std::string text = header;
    // Each line is 22 bytes of tags, 300 letters and CRLF, 324 bytes in all, so 500 of them make
    // 162,000 bytes, past the limit.
    for (int i = 0; i < 500; ++i)
        text += "[00:01:000][00:01:500]" + std::string(300, 'a' + i % 26) + "\r\n";
    SyncDocument document;
    document.parse(text);
    auto written = document.text();
    EXPECT_LE(written.size(), 99'999u);
    // The last written line is whole: 300 copies of its letter before CRLF.
    EXPECT_TRUE(written.ends_with(std::string(300, written[written.size() - 3]) + "\r\n"));
    auto reduced = document.reduce();
    EXPECT_LE(reduced.size(), SyncDocument::max_reduced_text);
    EXPECT_TRUE(reduced.ends_with("\r\n"));
}

} // namespace
} // namespace velmora::lyrics
