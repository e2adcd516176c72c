#pragma once
// The host of the desktop lyric: it opens the lyric display control (TQS20.so), hands it the
// style and the place the lyric windows give, feeds it from the shared song block whenever the
// block changes (artist, title, message, the lyric of either kind, the line count), and answers
// its time query with the play time plus the user's sync nudge.
//
// The sync nudge is the song's own (the player's lyrics keep it, and the info strip follows it
// too): the host asks for it at each time query, so a nudge reaches the desktop lyric exactly
// once. The control reads no time of its own from the block.
//
// The host reads the block through its own mapping, as a program outside the player would; it
// writes nothing. Everything runs on the main window's thread.

#include "platform/gui/geometry.h"
#include "player/binding/lyric_display_binding.h"
#include "player/publication/shared_song_memory.h"
#include "player/skin/skin_text_style.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velmora::lyricwindows {

struct LyricControlHostParts {
    std::string block_name; // the shared song block
    // The engine's play time in milliseconds; none without an engine or a time.
    std::function<std::optional<std::int32_t>()> play_time;
    // The user's sync nudge in milliseconds.
    std::function<std::int32_t()> sync_offset;
};

class LyricControlHost {
public:
    static constexpr char const* window_title = "Lumenfold";
    static constexpr int opening_resource = 142;
    static constexpr int opening_flag = 1;
    // The control's frame period: 50 frames a second at most.
    static constexpr int frame_period_ms = 20;

    explicit LyricControlHost(LyricControlHostParts);
    ~LyricControlHost();
    LyricControlHost(LyricControlHost const&) = delete;
    LyricControlHost& operator=(LyricControlHost const&) = delete;

    // Loads the control and opens it; false (and a host that does nothing) without it.
    bool open();
    bool is_open() const { return m_control.has_control(); }

    // The style and arrangement: face, height, the four colours, 250 + "arrange", "ydis".
    void set_style(skin::SkinTextStyle const&, int arrange, int ydis);
    int arrangement_mode() const { return m_mode; } // the value last given, 250 at first

    // Feeds the control when the block changed since the last feed. True when it fed.
    bool feed_if_changed();
    void feed();
    // Playback stopped: the lyric gives way to the song's name (the control shows it without
    // lyric data), and nothing is fed until playback starts again; then the block is fed anew.
    void show_stopped();
    void playback_started();

    // The time query: (play time + sync nudge) x 0.001 seconds; none without a time.
    std::optional<double> play_time_seconds() const;

    void place(platform::Rect);
    platform::Rect placed() const { return m_place; }
    void show(bool visible);
    bool visible() const { return m_visible; }
    // True when the control says it cannot show.
    bool refuses_show() const;

    // What the control shows (tests, the trace).
    int shown_line() const;
    double sung_share() const;
    int drawing() const;

private:
    // Everything of the block that a feed passes on.
    struct Snapshot {
        std::int32_t toggle { 0 };
        std::int32_t kind { 0 };
        std::int32_t length { 0 };
        std::int32_t lines { 0 };
        std::string artist;
        std::string title;
        std::string message;
        bool operator==(Snapshot const&) const = default;
    };
    Snapshot snapshot() const;
    static void on_event(void* context, std::int32_t event_id, TQSValue* arguments, std::int32_t count);

    LyricControlHostParts m_parts;
    binding::LyricDisplayBinding m_control;
    publication::SharedSongMemory m_block;
    std::optional<Snapshot> m_fed;
    bool m_stopped { false };
    int m_mode { 250 };
    platform::Rect m_place;
    bool m_visible { false };
};

} // namespace velmora::lyricwindows
