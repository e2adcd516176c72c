/*
 * Forwards marking and deletion requests to the lyric-tag library and turns its answers into user
 * notices. mark() and mark_from_binary_lyrics() hand the result back to the caller.
 * manual_marking(), auto_fetch() and delete_lyrics() report through message boxes whose texts are
 * looked up by key in the language table; notice() adds the information icon, while message_box()
 * uses style 0.
 */
#include "player/lyrics/lyric_marking.h"

#include "common/codepage.h"
#include "common/trace.h"
#include "player/lyrics/binary_lyrics.h"

#include <climits>

namespace velmora::lyrics {
namespace {

// The library takes an int length, so a longer text is clamped to INT_MAX rather than wrapping
// negative.
int byte_length(std::string_view text)
{
    return text.size() > INT_MAX ? INT_MAX : static_cast<int>(text.size());
}

} // namespace

LyricMarking::LyricMarking(
    LyricTagLibrary& library, LyricPanels& panels, MessageBoxes& boxes, common::LanguageTable const& texts)
    : m_library(library)
    , m_panels(panels)
    , m_boxes(boxes)
    , m_texts(texts)
{ }

void LyricMarking::notice(std::string_view key)
{
    m_boxes.message_box(m_texts.text(key), m_texts.text("sz_msg_box_caption"), MessageBoxes::information_icon);
}

void LyricMarking::message_box(std::string_view key)
{
    m_boxes.message_box(m_texts.text(key), m_texts.text("sz_msg_box_caption"), 0);
}

int LyricMarking::mark(LyricKind kind, std::string_view text, std::string const& path)
{
    std::string const copy(text); // the library reads a NUL-terminated text
    // Kind Empty, and any value outside the enum, falls through to the trace below and answers 0
    // without calling the library.
    switch (kind) {
    case LyricKind::LineTimed:
        common::trace("TQS 1.0 마킹함..(%s)\r\n", path.c_str());
        return m_library.marking_from_buffer(path.c_str(), copy.c_str(), byte_length(copy));
    case LyricKind::WordTimed:
        common::trace("TQS 2.0 마킹함..(%s)\r\n", path.c_str());
        return m_library.marking_from_buffer2(path.c_str(), copy.c_str(), byte_length(copy));
    case LyricKind::Empty:
        break;
    }
    common::trace("예외상황..\r\n");
    return 0;
}

int LyricMarking::mark_from_binary_lyrics(std::string const& path)
{
    std::string text = read_binary_lyrics_text(common::to_fs_path(path));
    // Nothing readable is nothing to write; the library is not asked to store an empty text.
    if (text.empty())
        return binary_marking_failed;
    // Any nonzero library answer counts as success and becomes binary_marking_done.
    return m_library.marking_from_buffer2(path.c_str(), text.c_str(), byte_length(text)) != 0 ? binary_marking_done
                                                                                              : binary_marking_failed;
}

void LyricMarking::manual_marking()
{
    // The wait cursor is switched off again after every branch below.
    m_boxes.show_wait_cursor(true);
    auto text = m_panels.edited_lyric_text();
    auto path = m_panels.edited_song_path();
    // A missing or empty text gets its own message, apart from a failed write. An absent or empty
    // path counts as a failure and never reaches the library. Only a library answer of exactly 1
    // is success here, unlike auto_fetch, which accepts any nonzero answer.
    if (!text || text->empty()) {
        message_box("sz_editor_sync_no_setting");
    } else if (path && !path->empty()
        && m_library.marking_from_buffer(path->c_str(), text->c_str(), byte_length(*text)) == 1) {
        m_panels.lyrics_written(*path);
        message_box("sz_lyric_marking_success");
    } else {
        message_box("sz_lyric_marking_fail");
    }
    m_boxes.show_wait_cursor(false);
}

void LyricMarking::auto_fetch(
    std::string const& artist, std::string const& title, std::string const& path, int playlist_index)
{
    // Value-initialisation leaves result zeroed and text null with size 0. The three pointers
    // borrow the caller's strings for the duration of the call.
    TQSLyricsRequest request {};
    request.artist = artist.c_str();
    request.title = title.c_str();
    request.path = path.c_str();
    if (m_library.auto_get_lyrics(&request) != 0) {
        // The play list is told only on success, using the caller's playlist index.
        m_panels.lyric_status_changed(playlist_index, path);
        notice("sz_lyric_marking_success");
    } else {
        notice("sz_lyric_marking_fail");
    }
}

void LyricMarking::delete_lyrics(std::string const& path, DeleteKind kind)
{
    auto report = [&](bool deleted) { notice(deleted ? "sz_lyric_delete_success" : "sz_lyric_delete_fail"); };
    switch (kind) {
    case DeleteKind::None:
        notice("sz_no_lyric");
        return;
    case DeleteKind::LineTimed:
        report(m_library.delete_lyrics(path.c_str()) != 0);
        return;
    case DeleteKind::WordTimed:
        report(m_library.delete_lyrics_tqs20(path.c_str()) != 0);
        return;
    // Word-timed deletion is tried only after line-timed deletion succeeded, so success is
    // reported only when both succeeded.
    case DeleteKind::Both:
        if (m_library.delete_lyrics(path.c_str()) == 0) {
            report(false);
            return;
        }
        report(m_library.delete_lyrics_tqs20(path.c_str()) != 0);
        return;
    }
}

} // namespace velmora::lyrics
