#pragma once
// The player's one lyric document: the line-timed view of whatever lyric was loaded (always
// filled), the word-timed document when the source was word-timed, and the line the
// synchroniser waits for next.
//
// Synchronisation: a line becomes current 0.3 s before its time tag. advance() moves the
// current line forward by at most one line per call and announces it to the owner window
// with LyricLineChanged (wParam = the line's index, lParam = the LyricLine*, valid during the
// send), so after a jump the display catches up one line per tick.
//
// Threads: the document belongs to the user-interface thread; the notification is a
// synchronous send to the owner window.

#include "platform/core/window.h"
#include "player/lyrics/lyric_line.h"
#include "player/lyrics/lyric_text_list.h"
#include "player/lyrics/sync_document.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::lyrics {

enum class LyricKind : std::int32_t {
    Empty = 0,
    LineTimed = 1,
    WordTimed = 2,
};

class LyricDocument {
public:
    // The longest song key kept: a path of the platform's length limit. A longer key is not
    // cut (a cut path could name another file); it is refused and the key stays empty.
    static constexpr std::size_t max_song_key = 4095;
    // A line becomes current this many hundredths before its tag.
    static constexpr std::int32_t lead_hundredths = 30;

    // Replaces the content. True when lines were built; false for an absent text, a text that
    // yields no lines, or a word-timed text that reduces to nothing (the document is then
    // empty, kind Empty).
    bool load(platform::WindowHandle owner, std::optional<std::string_view> text, std::string_view song_key);

    void clear_line_times();
    void clear_all();

    // The document in its source form (line-timed or the full word-timed text), optionally
    // with every time moved by an offset in milliseconds; nullopt when empty.
    std::optional<std::string> text() const;
    std::optional<std::string> text_with_offset(std::int32_t offset_ms) const;

    // The texts of the lines that have one, captions empty; null when there are no lines.
    std::unique_ptr<LyricTextList> text_list() const;

    // The line's time in hundredths; 0 for a line that does not exist.
    std::int32_t line_time(int index) const;

    LyricKind kind() const { return m_kind; }
    std::string const& song_key() const { return m_song_key; }
    platform::WindowHandle owner() const { return m_owner; }
    std::span<LyricLine const> lines() const { return m_lines; }
    SyncDocument const& sync_document() const { return m_sync; }

    int current_index() const { return m_current_index; }
    void set_current_index(int index) { m_current_index = index; }

    // Moves the current line on when it is due at play time p (ms): its time is at most
    // p / 10 + 30. The line gets the following line's time and text, and the owner is told.
    void advance(std::uint32_t play_time_ms);
    // The first line whose time is at least play time / 10 + 30; -1 when none is.
    int find_line(std::uint32_t play_time_ms) const;
    // Re-positions the current line for a new play time: before the first line it becomes 0;
    // otherwise the line before the found one, so that the next advance shows it at once.
    void seek(std::uint32_t play_time_ms);

private:
    void take_lines(std::vector<LyricLine>);

    platform::WindowHandle m_owner { 0 };
    std::vector<LyricLine> m_lines;
    std::vector<std::uint32_t> m_line_times;
    SyncDocument m_sync;
    int m_current_index { 0 };
    LyricKind m_kind { LyricKind::Empty };
    std::string m_song_key;
};

} // namespace velmora::lyrics
