// Starting the selected song: the deferred start of timers 5478 and 5479, playing a file or a
// stream, and moving on when a song cannot be played.

#include "common/messages.h"
#include "common/song_kind.h"
#include "common/trace.h"
#include "platform/gui/dialogs.h"
#include "player/controller/player_controller.h"
#include "player/controller/song_record.h"
#include "player/controller/start_failure.h"

namespace velmora::controller {

using namespace messages;

void PlayerController::start_selected(unsigned timer)
{
    kill_timer(timer);
    common::trace(timer == TimerStartSelected ? "\t\tTEST_TIMER_ID....\r\n" : "\t\tTEST_TIMER_PLAY_ID....\r\n");
    if (!m_selected)
        return;
    SongRecord const song = *m_selected;
    m_parts.lyrics->leave_song(m_current, song.path, timer == TimerPlaySelected);
    if (timer == TimerPlaySelected) {
        auto& engine = ensure_engine();
        if (engine.is_active())
            engine.stop();
        m_play_requested = true;
    }
    if (common::names_stream(song.path))
        play_stream(song);
    else
        play_file(song);
}

// What a file and a stream start share: the lyric displays reset, the position timer runs,
// the play-bar thumb waits for the first position, the current song becomes this one.
void PlayerController::prepare_start(SongRecord const& song, std::string_view path)
{
    m_parts.lyrics->reset_displays(path);
    kill_timer(TimerPosition);
    kill_timer(TimerPublication);
    m_stream_playing = false;
    m_current = song;
    set_field(m_current.display_name, display_name(path));
}

int PlayerController::start_volume() const
{
    return m_parts.settings->mute ? 0 : m_parts.settings->volume;
}

int PlayerController::play_file(SongRecord const& song)
{
    std::string const path = song.path;
    prepare_start(song, path);
    if (!is_playable_file(path)) {
        common::trace("not playable: %s\r\n", path.c_str());
        song_failed(song, start_failure_text(m_current.display_name, unplayable_file_reason));
        advance_after_failure(song);
        return engine_codes::NullArgument;
    }
    set_timer(TimerPosition);
    set_timer(TimerPublication);
    m_parts.view->hide_play_bar_thumb();
    auto& engine = ensure_engine();
    apply_equalizer_for_start();

    int const result = engine.play(path.c_str(), start_volume(), 0, 0);
    if (result == binding::engine_success) {
        song_playing(m_current, path);
        m_parts.lyrics->song_started(m_current);
        return result;
    }
    song_failed(song, start_failure_text(m_current.display_name, start_failure_reason(result)));
    if (result == engine_codes::result_code(engine_codes::EngineError::Codec)) {
        m_parts.view->message_box(
            text(TextNoCodec), text(TextMessageBoxCaption), platform::MbOk | platform::MbIconError);
    } else if (result == engine_codes::result_code(engine_codes::EngineError::NotInitialized)) {
        m_parts.view->message_box(
            text(TextInitialisationFailed), text(TextMessageBoxCaption), platform::MbOk | platform::MbIconError);
        stop();
    } else {
        advance_after_failure(song);
    }
    return result;
}

int PlayerController::play_stream(SongRecord const& song)
{
    std::string path = song.path;
    prepare_start(song, path);
    m_current.kind = binding::SongKindStream;
    set_timer(TimerPosition);
    set_timer(TimerPublication);
    m_parts.view->hide_play_bar_thumb();
    auto& engine = ensure_engine();

    // The engine lower-cases the address in place: it gets a copy.
    std::string address = path;
    int const result = engine.play_url(address.data(), start_volume(), 0, 0);
    if (result != binding::engine_success) {
        common::trace("stream not played (%d): %s\r\n", result, path.c_str());
        song_failed(song, std::string(stream_failure_text));
        advance_after_failure(song);
        return result;
    }
    song_playing(m_current, path);
    m_parts.lyrics->stream_started(m_current);
    return result;
}

// The song started: the displays, the panels and the timers follow.
void PlayerController::song_playing(SongRecord const& song, std::string_view path)
{
    bool const stream = song.kind == binding::SongKindStream;
    m_failure_run_start.reset();
    m_failure_text.clear();
    m_stream_playing = stream;
    m_parts.view->show_playing(true);
    send_play_list(PanelMarkPlaying, static_cast<platform::WParam>(song.play_list_index));
    std::string const address(path);
    send_library(PanelSongStarted, stream ? 3 : 0, reinterpret_cast<platform::LParam>(address.c_str()));
    m_info_text = song.title;
    m_parts.view->show_song(song);
    set_timer(TimerSpectrum);
    m_stream_title.clear();
    if (!stream)
        restart_notification_timer();
}

// The song did not start: nothing plays, so the window shows a stopped player with the song's
// name and the reason in the strip, and the play list marks the entry. The address or title of
// the entry stays as it was.
void PlayerController::song_failed(SongRecord const& song, std::string text)
{
    show_stopped_displays();
    m_failure_text = std::move(text);
    common::trace("%s\r\n", m_failure_text.c_str());
    show_failure();
    publish_play_state();
    std::string const path(song.path);
    send_play_list(PanelSongFailed, static_cast<platform::WParam>(song.play_list_index),
        reinterpret_cast<platform::LParam>(path.c_str()));
}

void PlayerController::show_failure()
{
    m_info_text = m_failure_text;
    m_parts.view->show_info_text(m_info_text);
}

// A song that cannot be played gives way to the next one. When the run of failures comes back
// to the song it began with (a repeating play list of nothing but bad files), every song has
// been tried: the player stops instead of going round for ever.
void PlayerController::advance_after_failure(SongRecord const& song)
{
    FailedEntry const entry { song.path, song.play_list_index };
    if (!m_failure_run_start) {
        m_failure_run_start = entry;
    } else if (*m_failure_run_start == entry) {
        m_failure_run_start.reset();
        stop();
        return;
    }
    platform::post_message(m_parts.window, Command, CommandNext);
}

} // namespace velmora::controller
