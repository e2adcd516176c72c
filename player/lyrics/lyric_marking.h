#pragma once
// Marking: writing lyrics into audio files through the lyric-tag library, deleting them, and
// the user's commands around it (manual marking from the media library's editor, automatic
// fetch into a file), with the notices the user sees.

#include "common/language.h"
#include "player/lyrics/lyric_document.h"
#include "player/lyrics/lyric_services.h"

#include <string>
#include <string_view>

namespace velmora::lyrics {

// What binary_lyrics marking answers.
inline constexpr int binary_marking_done = 7007;
inline constexpr int binary_marking_failed = -1;

enum class DeleteKind {
    None = 0, // nothing to delete: "no lyrics"
    LineTimed = 1, // TQSDeleteLyricsAnsi
    WordTimed = 2, // DeleteLyricsTQS20
    Both = 3, // TQSDeleteLyricsAnsi, then DeleteLyricsTQS20 when it succeeded
};

class LyricMarking {
public:
    // The library facade loads the lyric-tag library on its first use (BoundLyricTagLibrary).
    LyricMarking(LyricTagLibrary&, LyricPanels&, MessageBoxes&, common::LanguageTable const&);

    // Writes text of the given kind into the file; kind 1 through TQSMarkingFromBuffer,
    // kind 2 through TQSMarkingFromBuffer2; any other kind writes nothing. The library's result.
    int mark(LyricKind, std::string_view text, std::string const& path);

    // Rewrites a file's own binary lyrics as word-timed text: 7007 on success, else -1.
    int mark_from_binary_lyrics(std::string const& path);

    // The menu command: marks the media library's edited text into its song file.
    void manual_marking();

    // Lets the library fetch lyrics for the song into its file.
    void auto_fetch(std::string const& artist, std::string const& title, std::string const& path, int playlist_index);

    void delete_lyrics(std::string const& path, DeleteKind);

private:
    void notice(std::string_view key);
    void message_box(std::string_view key);

    LyricTagLibrary& m_library;
    LyricPanels& m_panels;
    MessageBoxes& m_boxes;
    common::LanguageTable const& m_texts;
};

} // namespace velmora::lyrics
