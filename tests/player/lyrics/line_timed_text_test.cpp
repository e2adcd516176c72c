/*
 * Tests the line-timed lyric text format: parse_line_timed_text splits text at CRLF into lines
 * tagged [mm:ss:hh], with times in hundredths of a second, and write_line_timed_text rebuilds the
 * text from lines with an optional offset in milliseconds. A line without a valid tag keeps its
 * place with time 0 and no text. Writing clamps times below zero and stops at the last whole line
 * that fits in max_text_output. The cases cover the tag grammar, double-byte code pages, hostile
 * input and a round trip.
 */
#include "common/codepage.h"
#include "player/lyrics/line_timed_text.h"
#include "tests/player/lyrics/trace_capture.h"

#include <gtest/gtest.h>

namespace velmora::lyrics {
namespace {

// time is in hundredths of a second; nullopt text marks a line whose tag was missing or invalid.
struct ExpectedLine {
    std::int32_t time;
    std::optional<std::string> text;
};

struct ParseCase {
    char const* name;
    std::string input;
    std::vector<ExpectedLine> lines;
};

class LineTimedParse : public ::testing::TestWithParam<ParseCase> { };

TEST_P(LineTimedParse, GivesTheLines)
{
    auto const& expected = GetParam().lines;
    auto lines = parse_line_timed_text(GetParam().input);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].time, expected[i].time) << "line " << i;
        EXPECT_EQ(lines[i].text, expected[i].text) << "line " << i;
    }
}

std::string const none;

// Tags convert as minutes×6000 + seconds×100 + hundredths: [00:02:01] is 201, and [99:99:99] is
// 594000 + 9900 + 99 = 603999. A bare 10-byte tag is no line, one more byte makes it a line, and
// three-digit minutes are untimed.
INSTANTIATE_TEST_SUITE_P(Cases, LineTimedParse,
    ::testing::Values(ParseCase { "Seconds", "[00:00:58]a", { { 58, "a" } } },
        ParseCase { "MinutesAndHundredths", "[00:02:01]b", { { 201, "b" } } },
        ParseCase { "TwoLines", "[00:12:50]first\r\n[00:15:07]second", { { 1250, "first" }, { 1507, "second" } } },
        ParseCase { "BareTagOfTenBytesIsNoLine", "[00:02:01]", {} },
        ParseCase { "ElevenBytesIsALine", "[00:02:01] ", { { 201, " " } } }, ParseCase { "EmptyText", "", {} },
        ParseCase {
            "UntaggedLineKeepsItsPlace", "plain words here\r\n[00:01:00]b", { { 0, std::nullopt }, { 100, "b" } } },
        ParseCase { "LetterInTag", "[0a:00:00]bad\r\n[00:01:00]ok", { { 0, std::nullopt }, { 100, "ok" } } },
        ParseCase { "LargestTag", "[99:99:99]max", { { 603999, "max" } } },
        ParseCase { "ThreeDigitMinutesAreUntimed", "[100:00:00]late", { { 0, std::nullopt } } },
        ParseCase { "LoneCarriageReturnIsText", "[00:01:00]a\rb", { { 100, "a\rb" } } },
        ParseCase { "LoneLineFeedIsText", "[00:01:00]a\nb", { { 100, "a\nb" } } },
        ParseCase { "TagAfterText", "x[00:01:00]after", { { 100, "after" } } },
        ParseCase { "TagWithNothingAfter", "[00:01:00]\r\n[00:02:00]b", { { 100, "" }, { 200, "b" } } },
        ParseCase { "ShortRestIsDropped", "[00:01:00]a\r\nshort", { { 100, "a" } } },
        ParseCase { "EmptyLineInTheMiddle", "[00:01:00]a\r\n\r\n[00:02:00]b",
            { { 100, "a" }, { 0, std::nullopt }, { 200, "b" } } },
        ParseCase { "OnlyLineBreaks", "\r\n\r\n\r\n\r\n\r\n", { { 0, std::nullopt } } },
        ParseCase { "HashAtTheEnd", "[00:01:00]a#@", { { 100, "a#@" } } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(LineTimedParse, TrailByteIsNeverTakenForABracket)
{
    // The code page is reset before any ASSERT, so a failing check cannot leave Cp949 active for
    // later tests.
    common::set_active_code_page(common::CodePage::Cp949);
    // 0x81 0x5B is one double-byte character whose second byte is "[".
    auto lines = parse_line_timed_text("\x81[[00:01:00]x");
    common::set_active_code_page(common::CodePage::Utf8);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].time, 100);
    EXPECT_EQ(lines[0].text, "x");
}

// The pseudo-random bytes only have to be read without crashing. The 600 long lines must all be
// kept, and 10 MiB (10<<20) of '[' must come back as a single line.
TEST(LineTimedParse, HostileTextsDoNotBreakIt)
{
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>(i * 37 % 256);
    parse_line_timed_text(binary);

    std::string many;
    for (int i = 0; i < 600; ++i)
        many += "[00:01:00]" + std::string(2000, 'x') + "\r\n";
    EXPECT_EQ(parse_line_timed_text(many).size(), 600u);

    std::string huge(10 << 20, '[');
    EXPECT_EQ(parse_line_timed_text(huge).size(), 1u);
}

std::vector<LyricLine> two_lines()
{
    // 1250 hundredths is written as [00:12:50], and 1507 as [00:15:07].
    return { { .text = "first", .time = 1250 }, { .text = "second", .time = 1507 } };
}

TEST(LineTimedWrite, WritesTagsAndBreaksBetweenLines)
{
    EXPECT_EQ(write_line_timed_text(two_lines()), "[00:12:50]first\r\n[00:15:07]second");
    std::vector<LyricLine> untimed { {}, { .text = "b", .time = 100 } };
    EXPECT_EQ(write_line_timed_text(untimed), "[00:00:00]\r\n[00:01:00]b");
    std::vector<LyricLine> late { { .text = "x", .time = 600000 } };
    // 600000 hundredths is 100 minutes, written with three minute digits, which the parser would
    // treat as untimed.
    EXPECT_EQ(write_line_timed_text(late), "[100:00:00]x");
}

TEST(LineTimedWrite, OffsetMovesEveryLine)
{
    std::vector<LyricLine> lines { { .text = "a", .time = 1000 } };
    // The offset is in milliseconds and is cut to hundredths: +400 gives 1000+40 = 1040, which is
    // [00:10:40]. −400 gives 960, which is [00:09:60].
    EXPECT_EQ(write_line_timed_text(lines, 400), "[00:10:40]a");
    EXPECT_EQ(write_line_timed_text(lines, -400), "[00:09:60]a");
    EXPECT_EQ(write_line_timed_text(lines, -5), "[00:10:00]a"); // -5 ms is 0 hundredths
}

TEST(LineTimedWrite, TimeBelowZeroBecomesFiveHundredths)
{
    testing::TraceCapture trace;
    std::vector<LyricLine> lines { { .text = "a", .time = 100 }, { .text = "b", .time = 300 } };
    // With −2000 ms (−200 hundredths), a goes to 100−200 = −100 and is clamped to 5 hundredths,
    // while b goes to 300−200 = 100, which is [00:01:00]. The clamp is reported in the trace.
    EXPECT_EQ(write_line_timed_text(lines, -2000), "[00:00:05]a\r\n[00:01:00]b");
    EXPECT_NE(trace.text().find("TQS 1.0 시작이 0보다 작아서.. 0.05로 일치를 시킨다..\r\n"), std::string::npos);
}

TEST(LineTimedWrite, OutputStopsAtTheLastWholeLineThatFits)
{
    std::vector<LyricLine> lines(10000, LyricLine { .text = "abcdefgh", .time = 100 });
    auto text = write_line_timed_text(lines);
    EXPECT_LE(text.size(), max_text_output);
    EXPECT_TRUE(text.ends_with("[00:01:00]abcdefgh"));
    // Each line is 18 bytes plus a 2-byte CRLF between lines, so n lines take 20n−2 bytes, and the
    // most that fit is (max_text_output + 2) / 20.
    EXPECT_EQ(parse_line_timed_text(text).size(), (max_text_output + 2) / 20);
}

TEST(LineTimedWrite, ReadsBackWhatItWrote)
{
    auto lines = two_lines();
    auto again = parse_line_timed_text(write_line_timed_text(lines));
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].time, 1507);
    EXPECT_EQ(again[1].text, "second");
}

} // namespace
} // namespace velmora::lyrics
