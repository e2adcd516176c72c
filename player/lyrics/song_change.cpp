/*
 * Decides what becomes of the lyrics when playback leaves a song. leave_song first passes the
 * document to save_changed_sync, which writes a nudged offset back only into a file the lyrics
 * came from. Otherwise it answers a PendingMarking, which the caller holds until the new song has
 * started and then gives to finish_leaving to write and report.
 */
#include "player/lyrics/song_change.h"

#include "common/trace.h"

namespace velmora::lyrics {
namespace {

// The text to write so that it plays as the user heard it: times moved by -offset.
std::optional<std::string> text_with_user_offset(LyricDocument const& document, std::int32_t sync_offset_ms)
{
    // With no offset the plain text is taken; with an offset of 200 every time moves by -200 ms.
    return sync_offset_ms == 0 ? document.text() : document.text_with_offset(-sync_offset_ms);
}

} // namespace

bool save_changed_sync(
    LyricDocument const& document, LeavingSong const& song, std::int32_t sync_offset_ms, LyricMarking& marking)
{
    if (song.path.empty() || !song.lyrics_from_file || sync_offset_ms == 0)
        return false;
    auto text = text_with_user_offset(document, sync_offset_ms);
    common::trace("변경된 가사Sync를 저장한다..\r\n");
    if (!text)
        return false;
    marking.mark(document.kind(), *text, song.path);
    return true;
}

std::optional<PendingMarking> leave_song(LyricDocument const* document, LeavingSong const& song,
    std::string_view new_song_path, LeaveTrigger trigger, std::int32_t sync_offset_ms, LyricMarking& marking)
{
    if (!document)
        return std::nullopt;
    save_changed_sync(*document, song, sync_offset_ms, marking);
    // Lyrics read from the song's own file were already handled by save_changed_sync, and a song
    // without a path has nowhere to write.
    if (song.path.empty() || song.lyrics_from_file)
        return std::nullopt;
    if (trigger == LeaveTrigger::OtherSong && new_song_path == song.path)
        return std::nullopt;
    auto text = text_with_user_offset(*document, sync_offset_ms);
    if (!text)
        return std::nullopt;
    // The path to write is the document's song key, not song.path.
    return PendingMarking {
        .text = std::move(*text),
        .kind = document->kind(),
        .path = document->song_key(),
        .playlist_index = song.playlist_index,
    };
}

bool finish_leaving(PendingMarking const& pending, LyricMarking& marking, LyricPanels& panels)
{
    if (pending.path.empty())
        return false;
    bool written = marking.mark(pending.kind, pending.text, pending.path) != 0;
    // The panels are told whether or not the write succeeded; an empty path returns before either
    // happens.
    panels.lyric_status_changed(pending.playlist_index, pending.path);
    return written;
}

} // namespace velmora::lyrics
