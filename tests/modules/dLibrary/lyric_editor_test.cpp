// The lyric editor's text (lines, time tags, marking a line, what manual marking writes) and the
// lyric list's current line as the player's document lines map onto it.

#include "modules/dLibrary/model/lyric_editor.h"
#include "modules/dLibrary/model/lyric_view.h"

#include <gtest/gtest.h>

namespace velmora::library::test {
namespace {

// Times are in hundredths of a second: [00:12:50] is 12 s 50 cs, giving 1250, and [01:02.03] is 62
// s 3 cs, giving 6203. Blank lines are dropped and \r and trailing spaces are trimmed. A tag with
// no text after it yields no line.
TEST(LyricEditor, LinesWithAndWithoutTheirTimes)
{
    struct Case {
        char const* text;
        std::vector<EditorLine> lines;
    } const cases[] = {
        { "[00:12:50]first\r\n[00:15:07]second", { { 1250, "first" }, { 1507, "second" } } },
        { "[01:02.03] lrc style\n\nplain line\r  ", { { 6203, "lrc style" }, { std::nullopt, "plain line" } } },
        { "[120:00:00]long song", { { 720000, "long song" } } },
        // No tag: a broken one stays part of the text.
        { "[00:61:00]sixty-one seconds\n[0:01:00]short\n[00:01:00",
            { { std::nullopt, "[00:61:00]sixty-one seconds" }, { std::nullopt, "[0:01:00]short" },
                { std::nullopt, "[00:01:00" } } },
        { "[00:01:00]", {} },
        { "", {} },
    };
    for (auto const& test : cases)
        EXPECT_EQ(parse_editor_text(test.text), test.lines) << test.text;
}

// Marking writes the time as minutes, seconds and hundredths. 150 becomes [00:01:50], and 6001 is
// 60 s 1 cs, which becomes [01:00:01]. An index past the last line leaves the text unchanged, and
// a negative time is written as zero.
TEST(LyricEditor, MarkingALineGivesItThePlayTime)
{
    std::string text = "first\n[00:09:00]second\nthird";
    text = mark_line(text, 0, 150);
    EXPECT_EQ(text, "[00:01:50]first\n[00:09:00]second\nthird");
    text = mark_line(text, 1, 6001);
    EXPECT_EQ(text, "[00:01:50]first\n[01:00:01]second\nthird") << "the old tag is replaced";
    EXPECT_EQ(mark_line(text, 7, 100), text) << "no such line";
    EXPECT_EQ(time_tag(-5), "[00:00:00]");
}

// Blank lines are dropped and the rest are joined with CRLF. The result is empty (nullopt) when
// any remaining line lacks a time tag or when no line remains.
TEST(LyricEditor, ManualMarkingWritesOnlyAWhollyMarkedLyric)
{
    EXPECT_EQ(marking_text("[00:01:50]first\n\n[00:09:00]second"), "[00:01:50]first\r\n[00:09:00]second");
    EXPECT_EQ(marking_text("[00:01:50]first\nsecond"), std::nullopt) << "a line without its time";
    EXPECT_EQ(marking_text("\n  \n"), std::nullopt);
}

// CRLF becomes LF. For word-timed text, the header lines are dropped and each line keeps its first
// start time, shortened to two digits, with its words joined. Plain text only loses its blank
// lines.
TEST(LyricEditor, TheEditorStartsFromTheFilesLyricInItsLineView)
{
    EXPECT_EQ(editor_text_of("[00:01:00]one\r\n[00:02:00]two"), "[00:01:00]one\n[00:02:00]two");
    std::string const words = "TQS_SYNC 1.0.0.0\r\nTitle=Song\r\n"
                              "[00:01:000][00:01:500]Hel[00:01:500][00:02:000]lo\r\n"
                              "[00:03:000][00:03:500]World\r\n";
    EXPECT_EQ(editor_text_of(words), "[00:01:00]Hello\n[00:03:00]World");
    EXPECT_EQ(editor_text_of("plain\n\nwords"), "plain\nwords");
}

TEST(LyricView, TheCurrentLineFollowsTheDocumentLines)
{
    LyricView view;
    EXPECT_FALSE(view.has_lyrics());
    view.set_current_document_line(2);
    EXPECT_EQ(view.current(), std::nullopt);

    auto list = std::make_unique<lyrics::LyricTextList>();
    list->lines = { "one", "three", "four" };
    list->document_lines = { 0, 2, 3 }; // document line 1 has no text
    list->artist = "Aria";
    view.take(std::move(list));
    EXPECT_EQ(view.size(), 3u);
    EXPECT_EQ(view.artist(), "Aria");
    struct Case {
        int document_line;
        std::optional<std::size_t> shown;
    } const cases[] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 2 }, { 9, 2 }, { -1, std::nullopt } };
    for (auto const& test : cases) {
        view.set_current_document_line(test.document_line);
        EXPECT_EQ(view.current(), test.shown) << test.document_line;
    }
    EXPECT_EQ(view.document_line(1), 2);
    EXPECT_EQ(view.document_line(3), std::nullopt);

    // A list without its document lines counts its texts as lines.
    auto bare = std::make_unique<lyrics::LyricTextList>();
    bare->lines = { "a", "b" };
    view.take(std::move(bare));
    view.set_current_document_line(1);
    EXPECT_EQ(view.current(), 1u);
    EXPECT_EQ(view.document_line(0), 0);
    view.clear();
    EXPECT_FALSE(view.has_lyrics());
}

} // namespace
} // namespace velmora::library::test
