/*
 * Tests LyricMarking, which writes, fetches and deletes lyrics through the tag library and reports
 * by message box, panel event and trace line. Also tests SyncOffset stepping, the write-back rules
 * when playback leaves a song, and the timer and line-change glue between the engine and a
 * LyricDocument. The Marking fixture wires recording library, panels and boxes into one
 * LyricMarking, so each test reads back what was asked of them.
 */
#include "common/codepage.h"
#include "common/engine_codes.h"
#include "player/lyrics/lyric_marking.h"
#include "player/lyrics/song_change.h"
#include "player/lyrics/sync_offset.h"
#include "tests/common/scratch_directory.h"
#include "tests/player/lyrics/lyric_fakes.h"
#include "tests/player/lyrics/owner_window.h"
#include "tests/player/lyrics/trace_capture.h"
#include "tests/player/lyrics/trailer_builder.h"

#include <gtest/gtest.h>

namespace velmora::lyrics {
namespace {

std::string const word_timed = "TQS_SYNC 1.0.0.0\r\nTitle=T\r\nSinger=S\r\n"
                               "[00:01:000][00:01:400]Hel[00:00:000][00:00:000] [00:01:400][00:01:800]lo\r\n";

class Marking : public ::testing::Test {
protected:
    testing::RecordingLibrary m_library;
    testing::RecordingPanels m_panels;
    testing::RecordingBoxes m_boxes;
    common::LanguageTable m_texts;
    // Declared after the members it takes, so those are constructed first and outlive it.
    LyricMarking m_marking { m_library, m_panels, m_boxes, m_texts };
};

TEST_F(Marking, KindChoosesTheExport)
{
    testing::TraceCapture trace;
    // LineTimed goes to the first export with the text length (11 bytes for "[00:01:00]a") and
    // WordTimed to the second. Empty calls nothing and returns 0, adding a third trace line.
    EXPECT_EQ(m_marking.mark(LyricKind::LineTimed, "[00:01:00]a", "/m/a.mp3"), 1);
    EXPECT_EQ(m_marking.mark(LyricKind::WordTimed, word_timed, "/m/b.ogg"), 1);
    EXPECT_EQ(m_marking.mark(LyricKind::Empty, "x", "/m/c.wav"), 0);
    ASSERT_EQ(m_library.calls.size(), 2u);
    EXPECT_EQ(m_library.calls[0].export_name, "TQSMarkingFromBuffer");
    EXPECT_EQ(m_library.calls[0].length, 11);
    EXPECT_EQ(m_library.calls[1].export_name, "TQSMarkingFromBuffer2");
    EXPECT_EQ(m_library.calls[1].text, word_timed);
    EXPECT_EQ(trace.text(), "TQS 1.0 마킹함..(/m/a.mp3)\r\nTQS 2.0 마킹함..(/m/b.ogg)\r\n예외상황..\r\n");
}

TEST_F(Marking, ManualMarkingNeedsTextPathAndExactlyOne)
{
    // Four attempts: no text, text but no path, a library answer of 2, and an answer of 1. Only
    // exactly 1 counts as success and sends a written event, and every attempt raises and then
    // drops the wait cursor, giving four pairs.
    m_marking.manual_marking();
    m_panels.text = "[00:01:00]a";
    m_marking.manual_marking(); // no path
    m_panels.path = "/m/a.mp3";
    m_library.answer = 2;
    m_marking.manual_marking(); // nonzero, but not 1
    m_library.answer = 1;
    m_marking.manual_marking();
    EXPECT_EQ(m_boxes.shown,
        (std::vector<std::string> {
            "|Sync no Setting|0", "|lyric marking fail|0", "|lyric marking fail|0", "|lyric marking success!|0" }));
    EXPECT_EQ(m_panels.events, (std::vector<std::string> { "3062 /m/a.mp3" }));
    EXPECT_EQ(m_boxes.cursor, (std::vector<bool> { true, false, true, false, true, false, true, false }));
}

TEST_F(Marking, AutomaticFetchTellsThePlayList)
{
    // Success tells the play list the index and path; failure only shows the fail box. These
    // notices use style 64, where manual marking used 0.
    m_marking.auto_fetch("Artist", "Title", "/m/a.mp3", 4);
    m_library.answer = 0;
    m_marking.auto_fetch("Artist", "Title", "/m/a.mp3", 4);
    EXPECT_EQ(m_library.calls[0].text, "Artist/Title");
    EXPECT_EQ(m_panels.events, (std::vector<std::string> { "3060 4 /m/a.mp3" }));
    EXPECT_EQ(m_boxes.shown, (std::vector<std::string> { "|lyric marking success!|64", "|lyric marking fail|64" }));
}

struct DeleteCase {
    DeleteKind kind;
    int answer;
    std::vector<std::string> exports;
    std::string notice;
};

TEST_F(Marking, DeletingByKind)
{
    // With Both, the second export is skipped once the first fails; None calls nothing and reports
    // that there are no lyrics.
    DeleteCase const cases[] = {
        { DeleteKind::None, 1, {}, "|no lyrics|64" },
        { DeleteKind::LineTimed, 1, { "TQSDeleteLyricsAnsi" }, "|lyric delete success|64" },
        { DeleteKind::LineTimed, 0, { "TQSDeleteLyricsAnsi" }, "|lyric delete fail|64" },
        { DeleteKind::WordTimed, 1, { "DeleteLyricsTQS20" }, "|lyric delete success|64" },
        { DeleteKind::Both, 1, { "TQSDeleteLyricsAnsi", "DeleteLyricsTQS20" }, "|lyric delete success|64" },
        { DeleteKind::Both, 0, { "TQSDeleteLyricsAnsi" }, "|lyric delete fail|64" },
    };
    for (auto const& each : cases) {
        m_library.calls.clear();
        m_boxes.shown.clear();
        m_library.answer = each.answer;
        m_marking.delete_lyrics("/m/a.mp3", each.kind);
        std::vector<std::string> exports;
        for (auto const& call : m_library.calls)
            exports.push_back(call.export_name);
        EXPECT_EQ(exports, each.exports);
        EXPECT_EQ(m_boxes.shown, std::vector<std::string> { each.notice });
    }
}

TEST_F(Marking, BinaryLyricsThatAreNotThereAreNotWritten)
{
    // A missing file gives binary_marking_failed without any library call.
    EXPECT_EQ(m_marking.mark_from_binary_lyrics("/nonexistent/song.mp3"), binary_marking_failed);
    EXPECT_TRUE(m_library.calls.empty());
}

TEST_F(Marking, BinaryLyricsOfASongWithAKoreanNameUnderCp949)
{
    test::ScratchDirectory scratch;
    // The song's name has non-ASCII bytes and its path is handed over while CP949 is active, so
    // the name must be turned back into a file path to read its trailer. The code page is restored
    // before any assertion can stop the test.
    auto const file = scratch / "\xEB\x85\xB8\xEB\x9E\x98.mp3";
    test::write_bytes(file, testing::build_trailer_file(testing::sample_trailer()));
    common::set_active_code_page(common::CodePage::Cp949);
    std::string const path = common::from_fs_path(file); // as the play list hands it over
    int const result = m_marking.mark_from_binary_lyrics(path);
    common::set_active_code_page(common::CodePage::Utf8);
    EXPECT_EQ(result, binary_marking_done);
    ASSERT_EQ(m_library.calls.size(), 1u);
    EXPECT_EQ(m_library.calls[0].text, testing::sample_trailer_text);
}

TEST(SyncOffsetTest, StepsOfTwoHundredAndReset)
{
    testing::TraceCapture trace;
    SyncOffset offset;
    // Steps of 200: three up and one down give 600 - 200 = 400. Each step logs one trace line and
    // reset logs another.
    offset.plus();
    offset.plus();
    offset.plus();
    offset.minus();
    EXPECT_EQ(offset.milliseconds(), 400);
    offset.reset();
    EXPECT_EQ(offset.milliseconds(), 0);
    std::string changed = "m_playTimeOffset...변경......\r\n";
    EXPECT_EQ(trace.text(), changed + changed + changed + changed + "m_playTimeOffset...초기화....\r\n");
}

class SongChange : public Marking {
protected:
    LyricDocument m_document;
};

TEST_F(SongChange, ChangedSyncIsWrittenBackMovedTheOtherWay)
{
    // A zero offset writes nothing. An offset of 400 is written back as times moved 400 ms
    // earlier: 1.000 becomes 0.600 and 1.400 becomes 1.000.
    ASSERT_TRUE(m_document.load(0, word_timed, "/m/a.mp3"));
    LeavingSong song { .path = "/m/a.mp3", .playlist_index = 2, .lyrics_from_file = true };
    EXPECT_FALSE(save_changed_sync(m_document, song, 0, m_marking));
    EXPECT_TRUE(save_changed_sync(m_document, song, 400, m_marking));
    ASSERT_EQ(m_library.calls.size(), 1u);
    EXPECT_EQ(m_library.calls[0].export_name, "TQSMarkingFromBuffer2");
    EXPECT_EQ(m_library.calls[0].text,
        "TQS_SYNC 1.0.0.0\r\nTitle=T\r\nSinger=S\r\n"
        "[00:00:600][00:01:000]Hel[00:00:000][00:00:000] [00:01:000][00:01:400]lo\r\n");

    ASSERT_TRUE(m_document.load(0, "[00:10:00]a\r\n[00:20:00]b", "/m/a.mp3"));
    // For line-timed text the same 400 ms is 40 hundredths, so 10.00 becomes 9.60, and it goes to
    // the first export.
    save_changed_sync(m_document, song, 400, m_marking);
    EXPECT_EQ(m_library.calls[1].text, "[00:09:60]a\r\n[00:19:60]b");
    EXPECT_EQ(m_library.calls[1].export_name, "TQSMarkingFromBuffer");

    // Nothing is written when the lyrics did not come from the file or the path is empty.
    song.lyrics_from_file = false;
    EXPECT_FALSE(save_changed_sync(m_document, song, 400, m_marking));
    song = { .path = "", .lyrics_from_file = true };
    EXPECT_FALSE(save_changed_sync(m_document, song, 400, m_marking));
}

TEST_F(SongChange, ServiceLyricsAreWrittenIntoTheLeftSong)
{
    ASSERT_TRUE(m_document.load(0, "[00:10:00]a", "/m/a.mp3"));
    LeavingSong song { .path = "/m/a.mp3", .playlist_index = 7, .lyrics_from_file = false };

    // Moving to the same path by OtherSong writes nothing, and a null document writes nothing.
    // Picking the same song again as SelectedSong still returns a pending write.
    EXPECT_FALSE(leave_song(&m_document, song, "/m/a.mp3", LeaveTrigger::OtherSong, 0, m_marking));
    EXPECT_FALSE(leave_song(nullptr, song, "/m/b.mp3", LeaveTrigger::OtherSong, 0, m_marking));
    auto pending = leave_song(&m_document, song, "/m/a.mp3", LeaveTrigger::SelectedSong, 0, m_marking);
    ASSERT_TRUE(pending);
    EXPECT_TRUE(m_library.calls.empty()); // written only once the new song has started
    // finish_leaving writes the pending text into the left song's path and tells the play list its
    // index 7.
    EXPECT_TRUE(finish_leaving(*pending, m_marking, m_panels));
    EXPECT_EQ(m_library.calls[0].path, "/m/a.mp3");
    EXPECT_EQ(m_library.calls[0].text, "[00:10:00]a");
    EXPECT_EQ(m_panels.events, (std::vector<std::string> { "3060 7 /m/a.mp3" }));

    // The user's nudge travels with the lyrics.
    pending = leave_song(&m_document, song, "/m/b.mp3", LeaveTrigger::OtherSong, -200, m_marking);
    ASSERT_TRUE(pending);
    // The nudge is applied negated, as in save_changed_sync: -200 moves 10.00 to 10.20.
    EXPECT_EQ(pending->text, "[00:10:20]a");

    song.lyrics_from_file = true;
    // Lyrics taken from the file, or an empty document, give no pending write.
    EXPECT_FALSE(leave_song(&m_document, song, "/m/b.mp3", LeaveTrigger::OtherSong, 0, m_marking));
    LyricDocument empty;
    song.lyrics_from_file = false;
    EXPECT_FALSE(leave_song(&empty, song, "/m/b.mp3", LeaveTrigger::OtherSong, 0, m_marking));
}

TEST(Tick, PassesZeroWhileStoppedOrTimeUnknown)
{
    testing::OwnerWindow owner;
    LyricDocument document;
    document.load(owner.handle(), "[00:10:00]ten", "song");
    testing::ScriptedEngine engine;
    engine.time = 60000;
    engine.state = engine_codes::StateStopped;
    // Stopped, or playing with a negative time, the tick passes 0, so no line is due; at 9700 ms
    // the line at 10 s is announced.
    synchronise_tick(document, engine);
    engine.state = engine_codes::StatePlaying;
    engine.time = -911;
    synchronise_tick(document, engine);
    EXPECT_TRUE(owner.changes.empty());
    engine.time = 9700;
    synchronise_tick(document, engine);
    EXPECT_EQ(owner.changes.size(), 1u);
}

TEST(Tick, PickingALineMovesDocumentAndEngine)
{
    testing::OwnerWindow owner;
    LyricDocument document;
    document.load(owner.handle(), "[00:01:00]a\r\n[00:02:00]b\r\n[00:03:00]c", "song");
    testing::ScriptedEngine engine;
    seek_to_line(document, engine, 1);
    EXPECT_EQ(document.current_index(), 1); // the next tick shows it
    seek_to_line(document, engine, 9);
    // No line follows the last one, so the document keeps its place and catches up by ticks.
    seek_to_line(document, engine, 2);
    EXPECT_EQ(document.current_index(), 1);
    EXPECT_EQ(engine.seeks, (std::vector<std::int32_t> { 2000, 3000 }));
}

TEST(LineChange, ShowsTheLineUntilHalfASecondBeforeTheNext)
{
    testing::RecordingPanels panels;
    LyricLine line { .text = "a", .time = 1000, .next_time = 1500 };
    // The line is read through the LParam pointer and its hundredths become milliseconds: 1000
    // gives 10000, and the end is the next time less half a second, 15000 - 500 = 14500. The
    // panels get the line index 3.
    auto shown = on_line_changed(3, reinterpret_cast<platform::LParam>(&line), panels);
    EXPECT_EQ(shown.text, "a");
    EXPECT_EQ(shown.begin_ms, 10000);
    EXPECT_EQ(shown.end_ms, 14500);
    EXPECT_EQ(panels.events, std::vector<std::string> { "3790 3" });
}

} // namespace
} // namespace velmora::lyrics
