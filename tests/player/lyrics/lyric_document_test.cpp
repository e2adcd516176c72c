/*
 * Exercises LyricDocument: a load records kind, owner and song key, and exposes lines whose times
 * are in hundredths of a second. It writes the text back, with or without an offset, and lists
 * only lines that carry text. A load with nothing to show returns false and leaves the document
 * Empty, even after an earlier good load. The Synchronisation fixture drives advance and seek with
 * play times in milliseconds and reads the line changes recorded by the owner window.
 */
#include "player/lyrics/lyric_document.h"
#include "tests/player/lyrics/owner_window.h"

#include <gtest/gtest.h>

namespace velmora::lyrics {
namespace {

// The untagged middle line still counts as a document line, with time 0 and no text.
std::string const line_timed = "[00:01:00]one\r\nuntagged text\r\n[00:03:00]three";
std::string const word_timed = "TQS_SYNC 1.0.0.0\r\nTitle=T\r\nSinger=S\r\n"
                               "[00:01:000][00:01:400]Hel[00:01:400][00:01:800]lo\r\n"
                               "[00:03:000][00:03:500]Bye\r\n";

TEST(LyricDocumentLoad, LineTimedText)
{
    testing::OwnerWindow owner;
    LyricDocument document;
    ASSERT_TRUE(document.load(owner.handle(), line_timed, "/music/a.mp3"));
    EXPECT_EQ(document.kind(), LyricKind::LineTimed);
    EXPECT_EQ(document.owner(), owner.handle());
    EXPECT_EQ(document.song_key(), "/music/a.mp3");
    ASSERT_EQ(document.lines().size(), 3u);
    // Times are hundredths, so [00:03:00] is 300; an index outside 0..2 gives 0 instead of
    // failing.
    EXPECT_EQ(document.line_time(2), 300);
    EXPECT_EQ(document.line_time(-1), 0);
    EXPECT_EQ(document.line_time(3), 0);
    // The untagged line is written back as an empty [00:00:00] line; lines are joined by CRLF with
    // none after the last.
    EXPECT_EQ(document.text(), "[00:01:00]one\r\n[00:00:00]\r\n[00:03:00]three");
    auto list = document.text_list();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->lines, (std::vector<std::string> { "one", "three" }));
    // document_lines maps each listed text back to the index of its document line.
    EXPECT_EQ(list->document_lines, (std::vector<int> { 0, 2 })) << "the line without text is left out";
    EXPECT_TRUE(list->artist.empty() && list->title.empty());

    // Only the times are cleared; the line count stays 3.
    document.clear_line_times();
    EXPECT_EQ(document.line_time(2), 0);
    EXPECT_EQ(document.lines().size(), 3u);
}

TEST(LyricDocumentLoad, WordTimedText)
{
    LyricDocument document;
    // A stray byte before the TQS_SYNC header still loads as word-timed and survives in text(); a
    // zero owner handle is accepted.
    ASSERT_TRUE(document.load(0, "?" + word_timed, "key"));
    EXPECT_EQ(document.kind(), LyricKind::WordTimed);
    ASSERT_EQ(document.lines().size(), 2u);
    EXPECT_EQ(document.lines()[0].text, "Hello");
    EXPECT_EQ(document.line_time(1), 300);
    EXPECT_EQ(document.text(), "?" + word_timed);
    // An offset of -400 moves every piece 400 ms earlier: 1.000 becomes 0.600 and 3.500 becomes
    // 3.100.
    EXPECT_EQ(document.text_with_offset(-400),
        "?TQS_SYNC 1.0.0.0\r\nTitle=T\r\nSinger=S\r\n[00:00:600][00:01:000]Hel[00:01:000][00:01:400]lo\r\n"
        "[00:02:600][00:03:100]Bye\r\n");
}

TEST(LyricDocumentLoad, NothingToShowLoadsNothing)
{
    LyricDocument document;
    // A good load comes first, so each failing load below must also drop the lines already held.
    document.load(0, line_timed, "key");
    // Null text, empty text, a tag with no words, a header with no timed lines and a timed line
    // whose text is "#@" each count as nothing to show.
    std::optional<std::string_view> const texts[] = {
        std::nullopt,
        "",
        "[00:02:01]",
        "TQS_SYNC 1.0.0.0\r\nTitle=T\r\nno timed lines\r\n",
        "TQS_SYNC 1.0.0.0\r\n[00:05:000][00:05:500]#@\r\n",
    };
    for (auto const& text : texts) {
        EXPECT_FALSE(document.load(0, text, "key")) << text.value_or("(null)");
        EXPECT_EQ(document.kind(), LyricKind::Empty);
        EXPECT_TRUE(document.lines().empty());
        EXPECT_FALSE(document.text());
        EXPECT_FALSE(document.text_list());
        EXPECT_TRUE(document.sync_document().empty());
    }
}

TEST(LyricDocumentLoad, SongKeyLongerThanAPathIsRefused)
{
    LyricDocument document;
    // A key of exactly max_song_key characters is kept; one character more leaves the key empty.
    document.load(0, line_timed, std::string(LyricDocument::max_song_key, 'k'));
    EXPECT_EQ(document.song_key().size(), LyricDocument::max_song_key);
    document.load(0, line_timed, std::string(LyricDocument::max_song_key + 1, 'k'));
    EXPECT_EQ(document.song_key(), "");
}

class Synchronisation : public ::testing::Test {
protected:
    void load(std::string const& text) { ASSERT_TRUE(m_document.load(m_owner.handle(), text, "song")); }

    testing::OwnerWindow m_owner;
    LyricDocument m_document;
};

// With a line at 10.00 s, it turns current at 9700 ms but not at 9690, a lead of 300 ms. The
// change carries the next line's text and its time in hundredths, and current_index then points
// past the announced line.
TEST_F(Synchronisation, LineBecomesCurrentThreeTenthsBeforeItsTag)
{
    load("[00:10:00]ten\r\n[00:20:00]twenty");
    m_document.advance(9690);
    EXPECT_TRUE(m_owner.changes.empty());
    m_document.advance(9700);
    ASSERT_EQ(m_owner.changes.size(), 1u);
    EXPECT_EQ(m_owner.changes[0].index, 0);
    EXPECT_EQ(m_owner.changes[0].text, "ten");
    EXPECT_EQ(m_owner.changes[0].next_text, "twenty");
    EXPECT_EQ(m_owner.changes[0].next_time, 2000);
    EXPECT_EQ(m_document.current_index(), 1);
}

TEST_F(Synchronisation, LastLineKeepsItsNextTextAndUntimedLinesLeaveItAlone)
{
    load("[00:01:00]a\r\nno tag here\r\n[00:02:00]c");
    // Each tick announces at most one line: the first 1000 shows "a", the repeated 1000 shows the
    // untimed line because its time 0 is already reached, 2000 shows "c" and 9000 finds nothing
    // left.
    for (std::uint32_t time : { 1000u, 1000u, 2000u, 9000u })
        m_document.advance(time);
    ASSERT_EQ(m_owner.changes.size(), 3u);
    // The untimed line (time 0, no text) is announced, but gives "a" no next text.
    EXPECT_FALSE(m_owner.changes[0].next_text);
    EXPECT_EQ(m_owner.changes[0].next_time, 0);
    EXPECT_EQ(m_owner.changes[1].next_text, "c");
    EXPECT_EQ(m_owner.changes[2].index, 2);
    EXPECT_FALSE(m_owner.changes[2].next_text);
    EXPECT_EQ(m_owner.changes[2].next_time, 0);
    EXPECT_EQ(m_document.current_index(), 3);
}

TEST_F(Synchronisation, SeekFindsTheLineAndCatchesUpOneLinePerTick)
{
    // Nine lines at 1 to 9 s, so each line's index is one less than its second.
    std::string text;
    for (int second = 1; second <= 9; ++second)
        text += "[00:0" + std::to_string(second) + ":00]line " + std::to_string(second) + "\r\n";
    load(text);
    // find_line gives the first line whose time less 300 ms is not before the given time, or -1
    // when no such line is left.
    EXPECT_EQ(m_document.find_line(0), 0);
    EXPECT_EQ(m_document.find_line(5700), 5); // 570 + 30 = 600
    EXPECT_EQ(m_document.find_line(9000), -1);

    // seek sets the current index one below what find_line gives, clamped at 0, so the next tick
    // shows the line being sung; when find_line gives -1 the index is left as it was.
    m_document.seek(5700);
    EXPECT_EQ(m_document.current_index(), 4);
    m_document.seek(9000); // past the last line: the current line stays
    EXPECT_EQ(m_document.current_index(), 4);
    m_document.seek(100); // before the first line
    EXPECT_EQ(m_document.current_index(), 0);
    m_document.advance(600);
    EXPECT_TRUE(m_owner.changes.empty());
    m_document.advance(700); // 0.3 s before the first tag, as at the start of the song
    ASSERT_EQ(m_owner.changes.size(), 1u);

    // A jump forward over five lines: five ticks show them in order, a sixth nothing.
    for (int tick = 0; tick < 6; ++tick)
        m_document.advance(6000);
    ASSERT_EQ(m_owner.changes.size(), 6u);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(m_owner.changes[static_cast<std::size_t>(i)].index, i);
}

TEST_F(Synchronisation, NothingHappensWithoutALine)
{
    // With nothing loaded, with index -1, or with index 1 in a one-line document, advance
    // announces nothing.
    m_document.advance(100000);
    m_document.set_current_index(-1);
    m_document.advance(100000);
    load("[00:01:00]a");
    m_document.set_current_index(1);
    m_document.advance(100000);
    EXPECT_TRUE(m_owner.changes.empty());
}

} // namespace
} // namespace velmora::lyrics
