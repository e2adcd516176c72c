#pragma once
// Keeping the lyric document in step with playback: the 100 ms tick, seeking, and what the
// main window does with a line change.

#include "player/lyrics/lyric_document.h"
#include "player/lyrics/lyric_services.h"

#include <cstdint>
#include <string>

namespace velmora::lyrics {

// What the synchroniser needs of the playback engine.
class PlaybackPosition {
public:
    virtual ~PlaybackPosition() = default;
    virtual std::int32_t current_play_time() = 0; // milliseconds; negative codes on failure
    virtual std::int32_t current_play_state() = 0; // common/engine_codes.h PlayState
    virtual void seek_to_position(std::int32_t milliseconds) = 0;
};

// One tick (timer 1200, every 100 ms while a song plays): advances with the play time, or
// with 0 while the time is unknown or the engine is stopped.
void synchronise_tick(LyricDocument&, PlaybackPosition&);

// The user picked a line in the lyric list: the document and the engine both move to it.
void seek_to_line(LyricDocument&, PlaybackPosition&, int line_index);

// What the main window shows for a line change (message LyricLineChanged): the line's text
// from its time until 0.5 s before the following line.
struct LineShown {
    int index { 0 };
    std::string text;
    std::int64_t begin_ms { 0 };
    std::int64_t end_ms { 0 };
};

LineShown line_shown(int index, LyricLine const&);

// The main window's handling of LyricLineChanged apart from drawing: the media library
// panel hears the line index. Returns what to show.
LineShown on_line_changed(platform::WParam, platform::LParam, LyricPanels&);

} // namespace velmora::lyrics
