#pragma once
// What happens to the lyrics when playback moves to another song: a changed sync offset is
// written back into the file the lyrics came from, and lyrics that came from the service or
// the search window are written into the song's file once the new song has started.

#include "player/lyrics/lyric_document.h"
#include "player/lyrics/lyric_marking.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::lyrics {

struct LeavingSong {
    std::string path; // empty for a song without a file
    int playlist_index { -1 };
    bool lyrics_from_file { false }; // the lyrics were read from the song's own file
};

// Writes the document, with every time moved by -offset, into the song's file when the song
// has a path, its lyrics came from that file and the offset is not 0. True when it wrote.
bool save_changed_sync(LyricDocument const&, LeavingSong const&, std::int32_t sync_offset_ms, LyricMarking&);

// Lyrics to write into the file of the song being left, once the new song has started.
struct PendingMarking {
    std::string text;
    LyricKind kind { LyricKind::Empty };
    std::string path; // the document's song key
    int playlist_index { -1 };
};

enum class LeaveTrigger {
    OtherSong, // previous, next, stop-and-go: the same song again keeps its lyrics unwritten
    SelectedSong, // playing the selected play-list entry (timer 5479): written even for the same song
};

// The leave-a-song decision: saves a changed sync (above), then answers the lyrics to write
// into the leaving song's file when they did not come from it and the document holds text.
// The text carries the user's sync offset, so a nudge of service lyrics is not lost.
std::optional<PendingMarking> leave_song(LyricDocument const*, LeavingSong const&, std::string_view new_song_path,
    LeaveTrigger, std::int32_t sync_offset_ms, LyricMarking&);

// Writes the pending lyrics and tells the play list. True when the library reported success.
bool finish_leaving(PendingMarking const&, LyricMarking&, LyricPanels&);

} // namespace velmora::lyrics
