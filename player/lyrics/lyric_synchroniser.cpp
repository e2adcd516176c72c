/*
 * Free functions that link the playback engine to a LyricDocument: the tick advances it, a picked
 * line moves both it and the engine, and a LyricLineChanged message becomes a LineShown for
 * drawing.
 */
#include "player/lyrics/lyric_synchroniser.h"

#include "common/engine_codes.h"

namespace velmora::lyrics {

void synchronise_tick(LyricDocument& document, PlaybackPosition& engine)
{
    std::int32_t time = engine.current_play_time();
    std::int32_t state = engine.current_play_state();
    // A negative time or a stopped engine advances with 0 ms, so only lines timed at 30 hundredths
    // or less can become current.
    bool moving = time >= 0 && state != engine_codes::StateStopped;
    document.advance(moving ? static_cast<std::uint32_t>(time) : 0);
}

void seek_to_line(LyricDocument& document, PlaybackPosition& engine, int line_index)
{
    if (line_index < 0 || static_cast<std::size_t>(line_index) >= document.lines().size())
        return;
    // Hundredths times 10 gives milliseconds: a line at 1,234 seeks to 12,340 ms. The document is
    // moved before the engine.
    std::int64_t position = std::int64_t { document.lines()[static_cast<std::size_t>(line_index)].time } * 10;
    if (position < 0 || position > INT32_MAX)
        return;
    document.seek(static_cast<std::uint32_t>(position));
    engine.seek_to_position(static_cast<std::int32_t>(position));
}

LineShown line_shown(int index, LyricLine const& line)
{
    // A line at 1,200 with a next time of 1,500 shows from 12,000 to 14,500 ms; a line without
    // text shows an empty string.
    return LineShown {
        .index = index,
        .text = line.text.value_or(std::string()),
        .begin_ms = std::int64_t { line.time } * 10,
        .end_ms = std::int64_t { line.next_time } * 10 - 500,
    };
}

LineShown on_line_changed(platform::WParam wparam, platform::LParam lparam, LyricPanels& panels)
{
    auto const* line = reinterpret_cast<LyricLine const*>(lparam);
    int index = static_cast<int>(wparam);
    // The panel hears the index even when lParam is null, and then only the index is filled.
    panels.current_line(index);
    return line ? line_shown(index, *line) : LineShown { .index = index };
}

} // namespace velmora::lyrics
