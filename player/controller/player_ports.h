#pragma once
// What the player controller needs of the rest of the player, as small interfaces: the
// windows that show playback (the main window), the plug-in panels, the lyrics of the playing
// song, and the desktop's way of starting programs and pages. The controller is a plain class;
// tests give it recording fakes, the program its real windows and panels.

#include "common/messages.h"
#include "platform/core/window.h"
#include "player/binding/panel_contract.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::controller {

using binding::SongRecord;

// What the main window draws for the controller. Every call runs on the main window's thread.
class PlayerView {
public:
    struct Position {
        int position_ms { 0 };
        int total_ms { 0 };
        int bitrate { 0 }; // kbps
        int sample_rate_khz { 0 };
        bool stream { false }; // network streams hide the play-bar thumb
    };

    virtual ~PlayerView() = default;

    // The toggle pair: PAUSE stands in PLAY's place while playing, PLAY otherwise.
    virtual void show_playing(bool playing) = 0;
    // A song started: the info strip's song text and the window title.
    virtual void show_song(SongRecord const&) = 0;
    // Playback stopped: the info strip resets, the title goes back to the program's name, the
    // play-bar thumb hides, the seek slider empties and the window is redrawn.
    virtual void show_stopped() = 0;
    virtual void hide_play_bar_thumb() = 0;
    // Timer 1200: the seek slider, the time, bit-rate and sample-rate displays.
    virtual void show_position(Position const&) = 0;
    virtual void show_channels(int channels) = 0;
    // Timer 1210 while playing: whether the window on screen has a spectrum (the engine is
    // asked for its 1,024 values only then), and one frame of those values.
    virtual bool shows_spectrum() const = 0;
    virtual void show_spectrum(std::span<float const, 1024> values) = 0;
    // Playback stopped or paused: the spectrum shows its background.
    virtual void clear_spectrum() = 0;
    virtual void show_repeat(messages::RepeatMode) = 0;
    virtual void show_shuffle(bool on) = 0;
    virtual void show_mute(bool on) = 0;
    virtual void show_volume(int volume) = 0;
    // A stream title replaces the info strip's text.
    virtual void show_info_text(std::string_view text) = 0;
    // A message box owned by the main window; the button chosen (platform::MessageBoxResult).
    virtual int message_box(std::string_view text, std::string_view caption, unsigned style) = 0;
};

// The plug-in panels, found by caption. A message for a panel that is not loaded answers 0.
class PanelPort {
public:
    virtual ~PanelPort() = default;
    virtual platform::LResult send(
        std::string_view caption, unsigned message, platform::WParam = 0, platform::LParam = 0)
        = 0;
    virtual platform::WindowHandle find(std::string_view caption) const = 0;
};

// The lyrics of the playing song: the file's own lyrics loaded at song start, the line kept in
// step with playback, the user's sync nudge, and what is left behind when the song changes.
class SongLyrics {
public:
    virtual ~SongLyrics() = default;

    // The song is being left for `next_path` (timers 5478 and 5479): a changed sync is written
    // back into the file the lyrics came from, and the play list hears the old entry's state.
    virtual void leave_song(SongRecord const& leaving, std::string_view next_path, bool selected_song) = 0;
    // A song is about to start: the lyric displays reset (the document is kept only when the
    // same song starts again).
    virtual void reset_displays(std::string_view next_path) = 0;
    // The song started: its own lyrics are loaded and published. The lyric mode of the file
    // (0 none, 1 line-timed, 2 or 3 word-timed).
    virtual int song_started(SongRecord const&) = 0;
    // A stream started: nothing to load; "no lyric" is published for its title.
    virtual void stream_started(SongRecord const&) = 0;
    // A stream's title changed at this play time: a title "Artist - Title" may bring lyrics.
    virtual void stream_title_changed(std::string_view /*title*/, std::int32_t /*play_time_ms*/) { }
    // Timer 1200: the play time (0 while unknown or stopped) moves the current line.
    virtual void tick(std::int32_t play_time_ms) = 0;
    // Playback jumped (seek commands, the seek slider): the current line is placed anew.
    virtual void seek(std::int32_t play_time_ms) = 0;
    virtual void playback_stopped() = 0;
    // True when the open lyric document belongs to the song at this path.
    virtual bool is_song(std::string_view path) const = 0;
    virtual int line_count() const = 0;
    virtual void sync_plus() = 0;
    virtual void sync_minus() = 0;
    // What the lyric time adds to the play time (the user's nudge; a radio title's lyrics also
    // take off the play time their title began at).
    virtual std::int32_t sync_offset() const = 0;
};

// Starting other programs and pages the desktop's way.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // A web page in the user's browser (xdg-open). False when it could not be started.
    virtual bool open_page(std::string const& url) = 0;
    // A program with arguments, detached from the player.
    virtual bool run(std::string const& program, std::vector<std::string> const& arguments) = 0;
};

} // namespace velmora::controller
