#include "modules/TQS20/lyric_timeline.h"
#include "player/lyrics/published_block.h"

#include <gtest/gtest.h>
#include <string>

namespace velmora::lyricdisplay {
namespace {

// Two word-timed lines: "Hel" "lo" " " "world" from 1.0 s to 2.5 s, then "Bye" at 5 s.
constexpr std::string_view two_lines = "TQS_SYNC 1.0.0.0\r\nTitle=T\r\n"
                                       "[00:01:000][00:01:400]Hel[00:01:400][00:01:800]lo[00:00:000][00:00:000] "
                                       "[00:02:000][00:02:500]world\r\n"
                                       "[00:05:000][00:06:000]Bye\r\n";

TEST(LyricTimeline, WordTimedLinesAndTheirPieces)
{
    auto const timeline = LyricTimeline::from_word_timed_text(two_lines);
    ASSERT_EQ(timeline.lines().size(), 2u);
    auto const& first = timeline.lines()[0];
    EXPECT_EQ(first.text(), "Hello world");
    EXPECT_EQ(first.start_ms, 1000);
    EXPECT_EQ(first.end_ms, 2500);
    ASSERT_EQ(first.pieces.size(), 4u);
    EXPECT_FALSE(first.pieces[2].timed) << "the space between the words";
}

TEST(LyricTimeline, TheSweepFollowsEachWordAtItsOwnTimes)
{
    auto const timeline = LyricTimeline::from_word_timed_text(two_lines);
    auto const& line = timeline.lines()[0];
    struct Case {
        std::int64_t time;
        SungPart sung;
    } const cases[] = {
        { 0, { 0, 0.0 } }, // before the line: nothing sung
        { 1000, { 0, 0.0 } },
        { 1200, { 0, 0.5 } }, // half of "Hel"
        { 1400, { 1, 0.0 } }, // "Hel" sung, "lo" begins
        { 1700, { 1, 0.75 } },
        { 1900, { 3, 0.0 } }, // "lo" and the space sung, "world" not yet begun
        { 2250, { 3, 0.5 } },
        { 2500, { 4, 0.0 } }, // the whole line
        { 9000, { 4, 0.0 } },
    };
    for (auto const& [time, sung] : cases) {
        auto const got = LyricTimeline::sung_part(line, time);
        EXPECT_EQ(got.piece, sung.piece) << "at " << time;
        EXPECT_DOUBLE_EQ(got.share, sung.share) << "at " << time;
    }
}

TEST(LyricTimeline, ALineBecomesCurrentJustBeforeItIsSungButNotBeforeTheLineBeforeEnds)
{
    auto const timeline = LyricTimeline::from_word_timed_text(two_lines);
    struct Case {
        std::int64_t time;
        int line;
    } const cases[] = {
        { -5000, 0 }, // before the song: the first line waits
        { 0, 0 }, { 2499, 0 }, { 4699, 0 }, // the first line ended at 2.5 s; the next comes 0.3 s before its 5 s
        { 4700, 1 }, { 60'000, 1 }, // after the last line it stays
    };
    for (auto const& [time, line] : cases)
        EXPECT_EQ(timeline.line_at(time), line) << "at " << time;

    // Lines that follow closely: the next one waits until the one before it is sung.
    auto const close = LyricTimeline::from_word_timed_text("TQS_SYNC 1.0.0.0\r\nTitle=T\r\n"
                                                           "[00:01:000][00:02:000]One\r\n"
                                                           "[00:02:100][00:03:000]Two\r\n");
    EXPECT_EQ(close.line_at(1999), 0);
    EXPECT_EQ(close.line_at(2000), 1);
}

TEST(LyricTimeline, LineTimedLinesFillUntilTheNextLine)
{
    auto const frame = lyrics::build_published_frame(
        "[00:03:00]Second\r\n[00:01:00]First\r\n[00:10:00]Last line here\r\n", lyrics::random_published_key());
    auto const timeline = LyricTimeline::from_published_frame(frame);
    ASSERT_EQ(timeline.lines().size(), 3u);
    EXPECT_EQ(timeline.lines()[0].text(), "First") << "lines in the order they are sung";
    EXPECT_EQ(timeline.lines()[0].end_ms, 3000);
    EXPECT_EQ(timeline.lines()[2].end_ms, 10'000 + last_line_duration_ms("Last line here"));
    auto const half = LyricTimeline::sung_part(timeline.lines()[0], 2000);
    EXPECT_EQ(half.piece, 0u);
    EXPECT_DOUBLE_EQ(half.share, 0.5);
    EXPECT_EQ(timeline.line_at(2699), 0);
    EXPECT_EQ(timeline.line_at(3000), 1);
    EXPECT_EQ(last_line_duration_ms("Hi"), 2000);
    EXPECT_EQ(last_line_duration_ms(std::string(500, 'a')), 8000);
}

TEST(LyricTimeline, DamagedOrHostileDataGivesNoLinesOrBoundedOnes)
{
    std::uint8_t const not_a_frame[] = { 'U', 'S', 'L', 'T', 0, 0, 0, 9 };
    EXPECT_TRUE(LyricTimeline::from_published_frame(not_a_frame).empty());
    EXPECT_TRUE(LyricTimeline::from_word_timed_text("TQS_SYNC 1.0.0.0\r\nno tags at all\r\n").empty());
    EXPECT_TRUE(LyricTimeline::from_word_timed_text(std::string("\0\xff\xfe[00:", 8)).empty());

    // A word that ends before it begins lasts no time; times past a day are a day.
    auto const odd = LyricTimeline::from_word_timed_text("TQS_SYNC 1.0.0.0\r\nTitle=T\r\n"
                                                         "[00:05:000][00:01:000]Back[99:59:999][99:59:999]Far\r\n");
    ASSERT_EQ(odd.lines().size(), 1u);
    EXPECT_EQ(odd.lines()[0].pieces[0].end_ms, 5000);
    EXPECT_LE(odd.lines()[0].end_ms, 24LL * 3600 * 1000);
    EXPECT_EQ(LyricTimeline::sung_part(odd.lines()[0], 5000).piece, 1u);

    // A word of 10,000 characters is kept to a few thousand bytes.
    auto const long_line = LyricTimeline::from_word_timed_text(
        "TQS_SYNC 1.0.0.0\r\nTitle=T\r\n[00:01:000][00:02:000]" + std::string(10'000, 'x') + "\r\n");
    ASSERT_EQ(long_line.lines().size(), 1u);
    EXPECT_LE(long_line.lines()[0].text().size(), 4096u);
}

TEST(LyricTimeline, PlainLinesAreShownWithoutTimes)
{
    std::string const lines[] = { "Artist - Song", "", "no lyric exists." };
    auto const plain = LyricTimeline::from_plain_lines(lines);
    ASSERT_EQ(plain.lines().size(), 2u);
    EXPECT_FALSE(plain.timed());
    EXPECT_EQ(plain.line_at(123'456), 0);
}

} // namespace
} // namespace velmora::lyricdisplay
