#pragma once
// What the lyric components need of the rest of the player, as small interfaces: the
// lyric-tag library (satisfied by the TQSGenDll binding), the plug-in panels (satisfied by the
// panel list of the main window) and message boxes (satisfied by the GUI).

#include "player/lyrics/lyric_tag_records.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora::lyrics {

// The exports of the lyric-tag library the player relies on. Every call answers the
// library's result, or 0 when the library or the export is missing.
class LyricTagLibrary {
public:
    virtual ~LyricTagLibrary() = default;
    virtual int marking_from_buffer(char const* path, char const* text, int length) = 0; // TQSMarkingFromBuffer
    virtual int marking_from_buffer2(char const* path, char const* text, int length) = 0; // TQSMarkingFromBuffer2
    virtual int delete_lyrics(char const* path) = 0; // TQSDeleteLyricsAnsi
    virtual int delete_lyrics_tqs20(char const* path) = 0; // DeleteLyricsTQS20
    virtual int auto_get_lyrics(TQSLyricsRequest*) = 0; // TQSAutoGetLyricsAnsi
};

// The plug-in panels as the lyric code speaks to them. A missing panel makes a query answer
// nothing and a notification do nothing.
class LyricPanels {
public:
    virtual ~LyricPanels() = default;
    // Play list: the lyric state of an entry changed (message 3060); playlist_index -1 when
    // only the path is known.
    virtual void lyric_status_changed(int playlist_index, std::string const& path) = 0;
    // Play list: lyrics were written into a file by hand (message 3062).
    virtual void lyrics_written(std::string const& path) = 0;
    // Media library: the current lyric line (message 3790).
    virtual void current_line(int index) = 0;
    // Media library: the lyric text edited there (message 4836) and its song's path (4838).
    virtual std::optional<std::string> edited_lyric_text() = 0;
    virtual std::optional<std::string> edited_song_path() = 0;
};

// Message boxes and the cursor, implemented by the GUI.
class MessageBoxes {
public:
    static constexpr unsigned information_icon = 64;

    virtual ~MessageBoxes() = default;
    virtual int message_box(std::string const& text, std::string const& caption, unsigned style) = 0;
    virtual void show_wait_cursor(bool waiting) = 0;
};

} // namespace velmora::lyrics
