/*
 * Carries out the main window's transport commands, timers and engine messages: play, pause, stop,
 * seek and song changes are worked out from the engine's play state and the play-list panel's
 * answers. A song is only chosen here, by select; a timer then starts it, so every start runs on
 * the main window's timer pass. Play state, the spectrum timer and the lyric object are kept in
 * step at each stop, pause and seek. handle_command, handle_timer and handle_message answer false
 * for anything they do not own, so the main window can pass it on.
 */
#include "player/controller/player_controller.h"

#include "common/messages.h"
#include "common/trace.h"
#include "platform/gui/dialogs.h"

#include <algorithm>

namespace velmora::controller {

namespace {

using namespace messages;

// Which song 3055 asks the play list for.
enum SongQuery : int {
    QueryCurrent = 0,
    QueryPrevious = 1,
    QueryNext = 2,
};

// Both seek commands move by this step: 5 seconds back or forward.
constexpr int seek_step_ms = 5000;
// The media library answers PanelLibraryState with this value while it is busy editing lyrics.
constexpr int library_busy = 2;

} // namespace

// The repeat command is derived once from the saved repeat mode, so the menu's check mark matches
// the settings from the first moment.
PlayerController::PlayerController(ControllerParts parts)
    : m_parts(parts)
    , m_repeat_command(messages::repeat_command(parts.settings->repeat))
{ }

PlayerController::~PlayerController() = default;

bool PlayerController::handle_command(unsigned command)
{
    switch (command) {
    case CommandAddFiles:
        send_play_list(Command, PanelAddFiles);
        return true;
    case CommandAddFolder:
        send_play_list(Command, PanelAddFolder);
        return true;
    case CommandAddAddress:
        send_play_list(Command, PanelAddAddress);
        return true;
    case CommandOpenList:
        send_play_list(Command, PanelOpenList);
        return true;
    case CommandSaveList:
        send_play_list(Command, PanelSaveList);
        return true;
    case CommandEqualizerChanged:
        equalizer_changed();
        return true;
    case CommandPrevious:
        change_song(QueryPrevious);
        return true;
    case CommandPlay:
        play();
        return true;
    case CommandStop:
        stop();
        return true;
    case CommandNext:
        change_song(QueryNext);
        return true;
    case CommandSeekBack:
        seek(-seek_step_ms);
        return true;
    case CommandSeekForward:
        seek(seek_step_ms);
        return true;
    case CommandRepeatOff:
    case CommandRepeatAll:
    case CommandRepeatOne:
        choose_repeat(command);
        return true;
    case CommandShuffle:
        toggle_shuffle();
        return true;
    case CommandVolumeUp:
        // The volume steps by 10 each press; change_volume decides how the value is capped.
        change_volume(10);
        return true;
    case CommandVolumeDown:
        change_volume(-10);
        return true;
    case CommandMute:
        toggle_mute();
        return true;
    case CommandPause:
        pause();
        return true;
    case CommandSyncPlus:
        m_parts.lyrics->sync_plus();
        return true;
    case CommandSyncMinus:
        m_parts.lyrics->sync_minus();
        return true;
    case CommandTogglePlayList:
        toggle_panel(binding::play_list_caption, m_parts.settings->playlist_shown);
        return true;
    case CommandToggleEqualizer:
        toggle_panel(binding::equalizer_caption, m_parts.settings->equalizer_shown);
        return true;
    case CommandToggleLibrary:
        toggle_panel(binding::media_library_caption, m_parts.settings->library_shown);
        return true;
    default:
        // Any command not listed here goes to the outside-program table, which answers false for a
        // command it does not know either.
        return start_outside_program(command);
    }
}

bool PlayerController::handle_timer(unsigned timer)
{
    switch (timer) {
    case TimerStartSelected:
    case TimerPlaySelected:
        start_selected(timer);
        return true;
    case TimerPosition:
        position_tick();
        return true;
    case TimerPublication:
        publication_tick();
        return true;
    case TimerSpectrum:
        spectrum_tick();
        return true;
    case TimerNotification:
        // The notification timer fires only once per start: it is killed before the popup shows
        // and restarted by the next stream title.
        kill_timer(TimerNotification);
        show_notification();
        return true;
    default:
        return false;
    }
}

bool PlayerController::handle_message(
    unsigned message, platform::WParam wparam, platform::LParam lparam, platform::LResult& result)
{
    switch (message) {
    case EngineEndOfPlay:
        // Only a wparam of 1 ends the song; other end-of-play notices are answered with 0 and
        // ignored.
        if (wparam == 1)
            end_of_play();
        result = 0;
        return true;
    case EngineStreamOpened:
        stream_opened(static_cast<int>(static_cast<platform::LParam>(wparam)), static_cast<std::uint64_t>(lparam));
        result = 0;
        return true;
    case EngineStreamText:
        result = stream_text(wparam, reinterpret_cast<char const*>(lparam));
        return true;
    case InstanceOpenFile:
        file_from_outside(reinterpret_cast<char const*>(wparam));
        // A file handed over by a second instance is always answered with 1, even when it is
        // refused or queued until the panels load.
        result = 1;
        return true;
    default:
        return false;
    }
}

void PlayerController::play()
{
    // Play on a paused song resumes it through pause's toggle instead of restarting the song.
    if (engine().get_current_play_state() == engine_codes::StatePaused) {
        pause();
        return;
    }
    kill_timer(TimerSpectrum);
    auto const* song = ask_play_list(QueryCurrent);
    // An empty play list opens the add-files dialog once, then the current song is asked for
    // again; if there is still none, play does nothing.
    if (!song) {
        handle_command(CommandAddFiles);
        song = ask_play_list(QueryCurrent);
    }
    if (!song)
        return;
    select(*song);
    // The song does not start here: the timer's pass calls start_selected with the copy that
    // select kept.
    set_timer(TimerPlaySelected);
}

void PlayerController::stop()
{
    kill_timer(TimerSpectrum);
    // The engine is told to stop only while it plays, pauses, stalls or opens a stream, so a stop
    // on an idle engine just resets the displays.
    if (engine_running())
        engine().stop();
    m_opening_stream.reset();
    show_stopped_displays();
    // The stop that ends a run of songs that failed keeps saying why nothing plays.
    if (!m_failure_text.empty()) {
        show_failure();
        m_failure_text.clear();
    }
    // Forgetting the start of a failed run lets the next play try every song in the list again.
    m_failure_run_start.reset();
    publish_play_state();
    m_parts.lyrics->playback_stopped();
    // The play list hears the lyric state of its current entry only when the open lyric document
    // belongs to that entry's path.
    if (auto const* song = ask_play_list(QueryCurrent); song && m_parts.lyrics->is_song(song->path))
        send_play_list(PanelLyricStatus, static_cast<platform::WParam>(song->play_list_index),
            reinterpret_cast<platform::LParam>(song->path));
}

// A stopped player shows no song: no spectrum, PLAY, an empty strip, no channel mark, and its
// timers rest.
void PlayerController::show_stopped_displays()
{
    kill_timer(TimerSpectrum);
    kill_timer(TimerPosition);
    kill_timer(TimerPublication);
    m_stream_playing = false;
    // The play list's entry of a stopped stream no longer shows what the station announced last.
    if (!m_stream_title.empty()) {
        m_stream_title.clear();
        send_play_list(EngineStreamText, static_cast<platform::WParam>(stream_text_marker),
            reinterpret_cast<platform::LParam>(""));
    }
    m_parts.view->clear_spectrum();
    m_parts.view->show_playing(false);
    m_info_text.clear();
    m_parts.view->show_stopped();
    m_channels = 0;
    m_parts.view->show_channels(0);
}

void PlayerController::pause()
{
    common::trace(" ########################Pause Called\r\n");
    // Pause toggles between playing and paused; in any other state (stopped, stalled) it does
    // nothing.
    switch (engine().get_current_play_state()) {
    case engine_codes::StatePlaying:
        engine().pause();
        // A paused song has no spectrum: it stands still on its background until play resumes.
        kill_timer(TimerSpectrum);
        m_parts.view->clear_spectrum();
        m_parts.view->show_playing(false);
        break;
    case engine_codes::StatePaused:
        engine().pause(); // resumes
        m_parts.view->show_playing(true);
        set_timer(TimerSpectrum);
        break;
    default:
        break;
    }
}

// A stream has no place to seek to (its length is 0): seeking it is ignored, rather than
// taken for the end of the song.
void PlayerController::seek(int delta_ms)
{
    int const state = engine().get_current_play_state();
    if ((state != engine_codes::StatePlaying && state != engine_codes::StatePaused)
        || m_current.kind == binding::SongKindStream)
        return;
    kill_timer(TimerSpectrum);
    int const position = engine().get_current_play_time();
    // Backward seeks clamp at 0: at 3000 ms, a step of -5000 seeks to 0 rather than to -2000.
    if (delta_ms < 0) {
        seek_to(std::max(position + delta_ms, 0));
    } else if (position + delta_ms > engine().get_total_play_time()) {
        change_song(QueryNext);
        return;
    } else {
        seek_to(position + delta_ms);
    }
    set_timer(TimerSpectrum);
}

void PlayerController::seek_to(int milliseconds)
{
    engine().seek_to_position(milliseconds);
    int const now = engine().get_current_play_time();
    // When the engine answers a negative code after the seek, the lyrics are placed at the asked
    // position instead.
    m_parts.lyrics->seek(now >= 0 ? now : milliseconds);
}

void PlayerController::change_song(int direction)
{
    // Asking here first means a song change never happens behind a lyric edit unless the user
    // agrees.
    if (library_busy_and_kept())
        return;
    kill_timer(TimerSpectrum);
    auto const* song = ask_play_list(direction);
    // No previous or next song (the end of a list without repeat) stops the player.
    if (!song) {
        stop();
        return;
    }
    // While the player is idle, Previous and Next only report the new entry's lyric state to the
    // play list and start nothing.
    if (engine_running() || m_play_requested) {
        select(*song);
        set_timer(TimerStartSelected);
    } else {
        send_play_list(PanelLyricStatus, static_cast<platform::WParam>(song->play_list_index),
            reinterpret_cast<platform::LParam>(song->path));
    }
}

// The media library is busy (editing lyrics): the user decides whether the song may change.
// True when it must stay.
bool PlayerController::library_busy_and_kept()
{
    if (send_library(PanelLibraryState) != library_busy)
        return false;
    int const answer = m_parts.view->message_box(
        text(TextChangeSongQuestion), text(TextMessageBoxCaption), platform::MbYesNo | platform::MbIconQuestion);
    // Any answer other than Yes keeps the song; Yes first tells the library to leave its busy
    // state.
    if (answer != platform::IdYes)
        return true;
    send_library(PanelLeaveLibraryState);
    return false;
}

void PlayerController::end_of_play()
{
    // At a song's natural end a busy library stops the player without asking, unlike the user's
    // Previous and Next.
    if (send_library(PanelLibraryState) == library_busy) {
        stop();
        return;
    }
    // Repeat-one replays the play list's current entry through play, which queries QueryCurrent
    // rather than advancing.
    if (m_parts.settings->repeat == RepeatMode::One) {
        play();
        return;
    }
    change_song(QueryNext);
}

bool PlayerController::engine_active()
{
    int const state = engine().get_current_play_state();
    return state == engine_codes::StatePlaying || state == engine_codes::StatePaused;
}

// An opening stream counts as running even before the engine reports a state, so stop and
// change_song treat it as playback.
bool PlayerController::engine_running()
{
    if (m_opening_stream)
        return true;
    int const state = engine().get_current_play_state();
    return state == engine_codes::StatePlaying || state == engine_codes::StatePaused
        || state == engine_codes::StateStalled;
}

SongRecord const* PlayerController::ask_play_list(int which)
{
    // The play list answers with the address of its own record, or 0 when there is no such song or
    // the panel is not loaded; the settings travel along as lparam.
    return reinterpret_cast<SongRecord const*>(send_play_list(
        PanelSongQuery, static_cast<platform::WParam>(which), reinterpret_cast<platform::LParam>(m_parts.settings)));
}

void PlayerController::select(SongRecord const& song)
{
    // The record is copied because the pointer belongs to the panel and may change before the
    // start timer fires.
    m_selected = song;
    send_play_list(PanelMarkPlaying, static_cast<platform::WParam>(song.play_list_index));
}

platform::LResult PlayerController::send_play_list(unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    return m_parts.panels->send(binding::play_list_caption, message, wparam, lparam);
}

platform::LResult PlayerController::send_library(unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    return m_parts.panels->send(binding::media_library_caption, message, wparam, lparam);
}

void PlayerController::set_timer(TimerId timer)
{
    // Each timer id carries its own period from the message table, so callers pass no interval.
    platform::set_timer(m_parts.window, timer);
}

void PlayerController::kill_timer(unsigned timer)
{
    platform::kill_timer(m_parts.window, timer);
}

void PlayerController::publish_play_state()
{
    // Only the play state is written here; the timed publication pass fills the position, length
    // and line count.
    m_parts.publication->memory().set_play_state(engine().get_current_play_state());
}

} // namespace velmora::controller
