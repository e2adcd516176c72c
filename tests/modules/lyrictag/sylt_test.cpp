/*
 * Checks both directions between word-timed lyric text and SYLT entries. sylt_entries gives one
 * entry per timed word, carrying the untimed spaces beside it and a line break before each later
 * line. sylt_to_lyric_text rebuilds text from entries given in any order.
 */
#include "modules/lyrictag/sylt.h"

#include <gtest/gtest.h>

namespace velmora::lyrictag {
namespace {

TEST(Sylt, OneEntryPerWordWithItsSpacesAndABreakBeforeEachLine)
{
    lyrics::SyncDocument document;
    ASSERT_TRUE(
        document.parse("TQS_SYNC 1.0.0.0\r\n"
                       "[00:00:000][00:00:000] [00:01:000][00:01:400]Hel[00:01:400][00:01:800]lo[00:00:000][00:00:000] "
                       "[00:02:000][00:02:500]world[00:02:500][00:02:600]#@ hidden\r\n"
                       "[00:03:000][00:03:500]Bye\r\n"));
    auto entries = sylt_entries(document);
    // Four entries: the zero-timed spaces join the words beside them, and the text after "#@"
    // gives none.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].text, " Hel");
    EXPECT_EQ(entries[1].text, "lo ");
    EXPECT_EQ(entries[2].time, 2000u);
    EXPECT_EQ(entries[3].text, "\nBye");
}

TEST(Sylt, EntriesInAnyOrderWithEitherLineBreak)
{
    auto lyrics
        = sylt_to_lyric_text({ { 3000, "\r\nBye" }, { 1000, "Hel" }, { 1400, "lo\n" }, { 2000, "again" } }, "T", "A");
    EXPECT_TRUE(lyrics.word_level);
    EXPECT_EQ(lyrics.text,
        "TQS_SYNC 1.0.0.0\r\nTitle=T\r\nSinger=A\r\n"
        "[00:01:000][00:01:400]Hel[00:01:400][00:02:000]lo\r\n"
        "[00:02:000][00:03:000]again\r\n"
        "[00:03:000][00:03:000]Bye\r\n");
    auto lines = sylt_to_lyric_text({ { 2000, "\ntwo" }, { 1000, "one" } }, "", "");
    // Entries that each start a line give line-timed text, with no header.
    EXPECT_FALSE(lines.word_level);
    EXPECT_EQ(lines.text, "[00:01:00]one\r\n[00:02:00]two");
    EXPECT_EQ(sylt_to_lyric_text({}, "", "").text, "");
}

} // namespace
} // namespace velmora::lyrictag
