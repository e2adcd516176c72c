#pragma once
// The player controller: the main window's playback logic. It turns commands (buttons, menus,
// shortcuts, hot keys, the tray, a second instance) into calls on the playback engine, asks the
// play-list panel which song comes next, reacts to the engine's end-of-play and stream-text
// messages, and runs the periodic work that keeps the displays, the lyrics and the shared song
// block in step with playback.
//
// It owns no window: its timers run on the main window, which hands it every Command, Timer
// and engine message it receives (handle_command, handle_timer, handle_message answer whether
// they took it). Songs change only through the play list's answers; the controller keeps no
// list. Everything runs on the main window's thread.

#include "common/engine_codes.h"
#include "common/language.h"
#include "player/binding/companion_bindings.h"
#include "player/binding/engine_binding.h"
#include "player/controller/player_ports.h"
#include "player/publication/song_publication.h"
#include "player/settings/settings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::controller {

// The text the strip shows for a stream that cannot be played.
inline constexpr std::string_view stream_failure_text = "인터넷 방송 재생 오류";

// The position the shared song block carries: the play time plus the sync nudge, never below
// 0; the engine's negative codes pass unchanged.
std::int32_t published_position(std::int32_t play_time, std::int32_t sync_offset);

// Language texts the controller shows.
enum ControllerText : int {
    TextNoCodec = 9, // "CODEC ERROR"
    TextInitialisationFailed = 13, // the audio device is not initialised
    TextChangeSongQuestion = 195, // the media library is busy: change songs anyway?
    TextMessageBoxCaption = 224,
};

struct ControllerParts {
    platform::WindowHandle window { 0 }; // the main window: timers, engine notifications
    settings::Settings* settings { nullptr };
    common::LanguageTable const* texts { nullptr };
    publication::SongPublication* publication { nullptr };
    PlayerView* view { nullptr };
    PanelPort* panels { nullptr };
    SongLyrics* lyrics { nullptr };
    ProgramLauncher* launcher { nullptr };
};

class PlayerController {
public:
    explicit PlayerController(ControllerParts);
    ~PlayerController();
    PlayerController(PlayerController const&) = delete;
    PlayerController& operator=(PlayerController const&) = delete;

    bool handle_command(unsigned command);
    bool handle_timer(unsigned timer);
    // Engine messages (end of play, stream text) and a file from outside. The answer goes in
    // `result`.
    bool handle_message(unsigned message, platform::WParam, platform::LParam, platform::LResult& result);

    // The engine binding, made, loaded and initialised on first use.
    binding::EngineBinding& ensure_engine();
    // The address panels reach the engine through (the panel host block keeps it).
    binding::EngineBinding** engine_address() { return &m_engine_pointer; }
    // Releases and unloads the engine (shutdown).
    void release_engine();

    // Seeks to an absolute position (the seek slider): the lyric line follows.
    void seek_to(int milliseconds);
    // The volume slider: the new volume (capped at 254) is set unless muted, and published.
    void set_volume(int volume);
    // The stop command's work, also used by the exit command.
    void stop();
    // The start-up has loaded its panels: files handed over before the play list was there
    // go to it now.
    void panels_loaded();

    SongRecord const& current_song() const { return m_current; }
    std::string const& stream_title() const { return m_stream_title; }
    std::string const& info_text() const { return m_info_text; }
    int repeat_command() const { return m_repeat_command; }
    bool play_requested() const { return m_play_requested; }
    bool equalizer_enabled() const { return m_equalizer_enabled; }

private:
    // Transport (player_controller.cpp).
    void play();
    void pause();
    void seek(int delta_ms);
    void change_song(int direction);
    void end_of_play();
    bool library_busy_and_kept();
    SongRecord const* ask_play_list(int which);
    void select(SongRecord const&);

    // Starting songs (song_start.cpp).
    void start_selected(unsigned timer);
    int play_file(SongRecord const&);
    int play_stream(SongRecord const&);
    void song_playing(SongRecord const&, std::string_view path);
    void advance_after_failure(SongRecord const&);
    void song_failed(SongRecord const&, std::string text);
    void show_failure();
    void show_stopped_displays();
    void prepare_start(SongRecord const&, std::string_view path);
    int start_volume() const;

    // Settings commands (controller_settings.cpp).
    void change_volume(int delta);
    void toggle_mute();
    void choose_repeat(unsigned command);
    void toggle_shuffle();
    void equalizer_changed();
    void apply_equalizer_for_start();
    void toggle_panel(char const* caption, bool& shown_setting);

    // Periodic work and engine texts (periodic_work.cpp).
    void position_tick();
    void publication_tick();
    void spectrum_tick();
    void show_notification();
    platform::LResult stream_text(platform::WParam, char const* text);
    void file_from_outside(char const* path);
    void restart_notification_timer();

    // Programs and pages (outside_programs.cpp).
    bool start_outside_program(unsigned command);

    platform::LResult send_play_list(unsigned message, platform::WParam = 0, platform::LParam = 0);
    platform::LResult send_library(unsigned message, platform::WParam = 0, platform::LParam = 0);
    std::string text(int index) const { return m_parts.texts->text(index); }
    void set_timer(messages::TimerId); // with the table's period
    void kill_timer(unsigned timer);
    void publish_play_state();

    ControllerParts m_parts;
    std::unique_ptr<binding::EngineBinding> m_engine;
    binding::EngineBinding* m_engine_pointer { nullptr };
    binding::LazyBinding<binding::NotificationBinding> m_notification;
    binding::LazyBinding<binding::AboutBoxBinding> m_about_box;

    // Files from outside that arrived before the play list was loaded, in their order.
    std::vector<std::string> m_files_before_play_list;
    bool m_panels_loaded { false };

    SongRecord m_current {};
    std::optional<SongRecord> m_selected; // a copy: the panel's own record may change meanwhile
    unsigned m_repeat_command;
    std::string m_info_text;
    std::string m_stream_title;
    // Why the last song could not start; shown until a song plays or a stop has shown it.
    std::string m_failure_text;
    bool m_stream_playing { false }; // a stream started and has not stopped since
    int m_channels { 0 };
    std::array<float, 1024> m_spectrum {}; // the values of one spectrum frame, reused every frame
    bool m_play_requested { false };
    bool m_equalizer_enabled { false };
    bool m_equalizer_on_engine { false };
    // The first entry of a run of songs that failed to start: when the run comes back to it,
    // every song has been tried and the player stops instead of trying them all again. An
    // entry is its place in the play list and its path (a list may hold a file twice).
    struct FailedEntry {
        std::string path;
        int play_list_index { -1 };
        bool operator==(FailedEntry const&) const = default;
    };
    std::optional<FailedEntry> m_failure_run_start;
};

} // namespace velmora::controller
