/*
 * Checks the LRC converter against the player's own lyric text. LRC input becomes colon tags with
 * two-digit fractions, sorted by time and joined by CRLF, with offsets applied and identity or
 * malformed tags dropped; enhanced LRC with word times becomes the word-timed form headed by
 * TQS_SYNC. The reverse direction writes dot fractions joined by LF and turns word-timed text back
 * into enhanced LRC. Round trips must settle after one pass, detection needs a time tag at a line
 * start, and parsing is capped by max_lyric_text and max_lyric_lines.
 */
#include "player/lyrics/line_timed_text.h"
#include "player/lyrics/lrc.h"

#include <gtest/gtest.h>

namespace velmora::lyrics {
namespace {

// One table row: name becomes the test's suffix, lrc is the input and ours the exact string
// lrc_to_lyric_text must return.
struct ConversionCase {
    char const* name;
    std::string lrc;
    std::string ours;
};

class LrcToOurs : public ::testing::TestWithParam<ConversionCase> { };

// The whole string is compared, so line order, CRLF separators and the absence of a trailing break
// all count.
TEST_P(LrcToOurs, ConvertsExactly)
{
    EXPECT_EQ(lrc_to_lyric_text(GetParam().lrc), GetParam().ours);
}

// Worked rows: "[00:12.3]" pads to 30 and "[00:12.345]" keeps 34; "[offset:+500]" moves 10.00 to
// 9.50, while 2000 against 1.00 stops at zero. An offset tag after the lines still applies: -50
// moves 99:59.000 to 99:59.050, and 99:59.999 is held there. A repeated enhanced line shifts its
// word times by the gap between its tags, 1.00 to 5.00, so 1.50 becomes 5.50. A word with no
// closing time ends at the next line's start, and the last line ends where it starts.
INSTANTIATE_TEST_SUITE_P(Cases, LrcToOurs,
    ::testing::Values(ConversionCase { "TwoDigitFraction", "[00:12.34]Hello", "[00:12:34]Hello" },
        ConversionCase { "OneDigitFraction", "[00:12.3]a", "[00:12:30]a" },
        ConversionCase { "ThreeDigitFractionIsCut", "[00:12.345]a", "[00:12:34]a" },
        ConversionCase { "NoFraction", "[1:02]a", "[01:02:00]a" },
        ConversionCase { "ColonFraction", "[00:12:34]a", "[00:12:34]a" },
        ConversionCase {
            "SeveralTagsAreSorted", "[00:10.00][00:05.00]x\n[00:07.00]y", "[00:05:00]x\r\n[00:07:00]y\r\n[00:10:00]x" },
        ConversionCase { "PositiveOffsetShowsEarlier", "[offset:+500]\n[00:10.00]a", "[00:09:50]a" },
        ConversionCase { "NegativeOffsetShowsLater", "[offset:-500]\r\n[00:10.00]a", "[00:10:50]a" },
        ConversionCase { "OffsetStopsAtZero", "[offset:2000]\n[00:01.00]a", "[00:00:00]a" },
        ConversionCase { "IdTagsAndOtherLinesAreLeftOut",
            "\xEF\xBB\xBF[ar:Someone]\n[ti:Song]\n[Chorus]\nwords\n[00:01.00]a", "[00:01:00]a" },
        ConversionCase { "EmptyLineKeepsItsTime", "[00:01.00]a\r[00:02.00]\n[00:03.00]c",
            "[00:01:00]a\r\n[00:02:00]\r\n[00:03:00]c" },
        ConversionCase { "BadTagsAreNoLines", "[0a:00.00]x\n[00:01.0000]y\n[00:01.00]z", "[00:01:00]z" },
        // Normalised, 60 seconds would carry into a third digit of minutes, which no tag of ours holds.
        ConversionCase { "SixtySecondsOrMoreAreNoTime", "[99:60.00]x\n[00:75.00]y\n[01:59.99]z", "[01:59:99]z" },
        ConversionCase { "TheLastTimeOurTagsHold", "[99:59.99]end", "[99:59:99]end" },
        ConversionCase {
            "AnOffsetBeyondTheLastTimeLeavesTheLineOut", "[offset:-1000]\n[00:01.00]a\n[99:59.50]b", "[00:02:00]a" },
        ConversionCase { "EnhancedWordsPastTheLastTimeAreHeldThere",
            "[99:59.00]<99:59.000>a <99:59.900>b<99:59.999>\n[offset:-50]",
            "TQS_SYNC 1.0.0.0\r\nTitle=\r\nSinger=\r\n"
            "[99:59:050][99:59:950]a[00:00:000][00:00:000] [99:59:950][99:59:999]b\r\n" },
        ConversionCase { "Empty", "", "" },
        ConversionCase { "EnhancedBecomesWordTimed",
            "[ti:T]\n[ar:A]\n[00:01.000]<00:01.000>Hello <00:01.500>world<00:02.000>\n[00:03.00]Bye",
            "TQS_SYNC 1.0.0.0\r\nTitle=T\r\nSinger=A\r\n"
            "[00:01:000][00:01:500]Hello[00:00:000][00:00:000] [00:01:500][00:02:000]world\r\n"
            "[00:03:000][00:03:000]Bye\r\n" },
        ConversionCase { "EnhancedGapsAndLeadingText", "[00:01.00]Oh <00:01.20>yes<00:01.40> <00:02.00>no\n[00:04.00]x",
            "TQS_SYNC 1.0.0.0\r\nTitle=\r\nSinger=\r\n"
            "[00:01:000][00:01:200]Oh[00:00:000][00:00:000] [00:01:200][00:01:400]yes[00:00:000][00:00:000] "
            "[00:02:000][00:04:000]no\r\n"
            "[00:04:000][00:04:000]x\r\n" },
        ConversionCase { "EnhancedRepeatedLineSingsItsWordsAgain",
            "[00:01.00][00:05.00]<00:01.00>la <00:01.50>la<00:02.00>\n[00:03.00]x",
            "TQS_SYNC 1.0.0.0\r\nTitle=\r\nSinger=\r\n"
            "[00:01:000][00:01:500]la[00:00:000][00:00:000] [00:01:500][00:02:000]la\r\n"
            "[00:03:000][00:05:000]x\r\n"
            "[00:05:000][00:05:500]la[00:00:000][00:00:000] [00:05:500][00:06:000]la\r\n" }),
    [](auto const& info) { return std::string(info.param.name); });

// Untagged lines are dropped, fractions keep two digits after a dot, and nothing follows the last
// line.
TEST(OursToLrc, LineTimedBecomesPlainLrc)
{
    EXPECT_EQ(lyric_text_to_lrc("[00:12:34]Hello\r\nuntagged line\r\n[00:15:00]\r\n[01:00:05]end"),
        "[00:12.34]Hello\n[00:15.00]\n[01:00.05]end");
}

// Word-timed sample: "Hello" is split into two timed pieces, and the pair of zero tags before the
// space marks a word break.
std::string const word_timed = "TQS_SYNC 1.0.0.0\r\nTitle=T\r\nSinger=A\r\n"
                               "[00:01:000][00:01:400]Hel[00:01:400][00:01:800]lo[00:00:000][00:00:000] "
                               "[00:02:000][00:02:500]world\r\n"
                               "[00:03:000][00:03:500]Bye\r\n";

// Each word-timed line becomes a line tag with a three-digit fraction, each piece is preceded by
// its start and the last piece is closed by its end. Where one piece ends as the next begins
// (1.400), that time is written once, and the zero pair turns into a plain space.
// word_timed_to_line_lrc instead joins the pieces into words and keeps only each line's start,
// with two digits.
TEST(OursToLrc, WordTimedBecomesEnhancedLrc)
{
    EXPECT_EQ(lyric_text_to_lrc(word_timed),
        "[ti:T]\n[ar:A]\n"
        "[00:01.000]<00:01.000>Hel<00:01.400>lo<00:01.800> <00:02.000>world<00:02.500>\n"
        "[00:03.000]<00:03.000>Bye<00:03.500>");
    // The same text is parsed into a SyncDocument so the line-only conversion can be checked on
    // its own.
    SyncDocument document;
    document.parse(word_timed);
    EXPECT_EQ(word_timed_to_line_lrc(document), "[00:01.00]Hello world\n[00:03.00]Bye");
}

TEST(OursToLrc, WordTimedComesBackWhole)
{
    // The enhanced LRC written above holds enough to rebuild the word-timed text byte for byte,
    // header included.
    EXPECT_EQ(lrc_to_lyric_text(lyric_text_to_lrc(word_timed)), word_timed);
}

// LRC -> ours -> LRC: our LRC comes back unchanged, and any LRC settles after one round.
TEST(LrcRoundTrip, IsStable)
{
    // Text already in the form lyric_text_to_lrc writes must come back identical.
    std::string const canonical = "[00:01.00]a\n[00:02.50]\n[00:03.99]c d";
    EXPECT_EQ(lyric_text_to_lrc(lrc_to_lyric_text(canonical)), canonical);

    // Offsets, one- and three-digit fractions, missing fractions, spaces inside word tags, an
    // empty last line and adjacent word tags; these need not survive the first round, only stay
    // fixed after it.
    std::string const inputs[] = {
        "[offset:+120]\n[00:10.5][00:01.123]x\n[00:05]y",
        "[00:01.00]<00:01.00> Oh <00:01.50>yes\n[00:02.00]no words\n[00:03.00]",
        "[ti:Title]\n[00:01.00]<00:01.00>a<00:01.10><00:01.20>b<00:01.30>",
    };
    for (auto const& input : inputs) {
        auto once = lyric_text_to_lrc(lrc_to_lyric_text(input));
        EXPECT_EQ(lyric_text_to_lrc(lrc_to_lyric_text(once)), once) << input;
    }
}

// Spaces before the tag are allowed and the colon form counts, but a tag after other text on its
// line does not.
TEST(LrcDetection, NeedsATimeTagAtALineStart)
{
    EXPECT_TRUE(looks_like_lrc("[ar:x]\n  [00:01.00]a"));
    EXPECT_TRUE(looks_like_lrc("[00:01:00]ours is LRC too"));
    EXPECT_FALSE(looks_like_lrc("[ar:x]\nwords [00:01.00]"));
    EXPECT_FALSE(looks_like_lrc(""));
}

// 2000 tags on one 1000-character line would make 2000 copies. Parsing keeps only as many as fit
// in max_lyric_text, giving max_lyric_text / 1000 lines, and the title tag on the next line is
// still read.
TEST(LrcBounds, ManyTagsOnALongLineDoNotMultiplyTheText)
{
    auto const size_of = [](LrcDocument const& document) {
        std::size_t bytes = 0;
        for (auto const& line : document.lines)
            bytes += line.text.size();
        return bytes;
    };
    std::string tags;
    for (int n = 0; n < 2000; ++n)
        tags += "[00:01.00]";
    auto const long_lines = parse_lrc(tags + std::string(1000, 'x') + "\n[ti:kept]");
    EXPECT_LE(size_of(long_lines), max_lyric_text);
    EXPECT_EQ(long_lines.lines.size(), max_lyric_text / 1000);
    EXPECT_EQ(long_lines.title, "kept");

    // 70,000 tags on one short line are capped at max_lyric_lines entries.
    std::string many;
    for (int n = 0; n < 70'000; ++n)
        many += "[00:02.00]";
    EXPECT_EQ(parse_lrc(many + "y").lines.size(), max_lyric_lines);
    // A chorus with a few tags is untouched.
    EXPECT_EQ(parse_lrc("[00:01.00][00:05.00][00:09.00]la la").lines.size(), 3u);
}

} // namespace
} // namespace velmora::lyrics
