// The controller's periodic work (timers 1200, 1300, 1210 and 1220) and the texts that reach
// it from the engine and from a second instance.

#include "common/codepage.h"
#include "common/messages.h"
#include "common/trace.h"
#include "player/controller/player_controller.h"
#include "player/controller/song_record.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace velmora::controller {

using namespace messages;

namespace {

constexpr platform::LResult stream_text_taken = 100;
constexpr platform::LResult stream_text_ignored = 255;

// "Artist - Title" into its two halves for the notification popup.
std::pair<std::string, std::string> split_stream_title(std::string_view title)
{
    auto const at = common::find_character(title, '-');
    if (at == std::string_view::npos)
        return { std::string(title), {} };
    return { std::string(common::trim(title.substr(0, at))), std::string(common::trim(title.substr(at + 1))) };
}

} // namespace

void PlayerController::position_tick()
{
    auto& engine = ensure_engine();
    int const position = engine.get_current_play_time();
    int const total = engine.get_total_play_time();
    if (position >= 0 && total >= 0) {
        m_parts.view->show_position({ .position_ms = position,
            .total_ms = total,
            .bitrate = engine.get_bitrate(),
            .sample_rate_khz = engine.get_sample_rate() / 1000,
            .stream = m_current.kind == binding::SongKindStream });
    }
    int const state = engine.get_current_play_state();
    bool const known = position >= 0 && state != engine_codes::StateStopped;
    m_parts.lyrics->tick(known ? position : 0);
}

// The published position is the lyric's time: the play time with the user's sync nudge, which
// readers (the desktop lyric, companion programs) must not add again. The engine's failure codes
// go out as they are.
std::int32_t published_position(std::int32_t play_time, std::int32_t sync_offset)
{
    if (play_time < 0)
        return play_time;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t { play_time } + sync_offset, 0, std::numeric_limits<std::int32_t>::max()));
}

// A stream publishes its elapsed time and a length of 0, never an engine error for either.
void PlayerController::publication_tick()
{
    auto& engine = ensure_engine();
    auto& memory = m_parts.publication->memory();
    int const position = engine.get_current_play_time();
    if (m_current.kind == binding::SongKindStream) {
        memory.set_position(std::max(position, 0));
        memory.set_total_time(0);
    } else {
        memory.set_position(published_position(position, m_parts.lyrics->sync_offset()));
        memory.set_total_time(engine.get_total_play_time());
    }
    memory.set_change_toggle(m_parts.publication->change_toggle());
    memory.set_line_count(m_parts.lyrics->line_count());
    memory.set_play_state(engine.get_current_play_state());
}

void PlayerController::spectrum_tick()
{
    auto& engine = ensure_engine();
    int const channels = engine.get_stereo();
    if (channels != m_channels) {
        m_channels = channels;
        m_parts.view->show_channels(channels);
    }
    // A seek while paused starts this timer again: a paused song still shows no spectrum.
    if (!engine.is_loaded() || !m_parts.view->shows_spectrum()
        || engine.get_current_play_state() != engine_codes::StatePlaying)
        return;
    m_spectrum.fill(0.0f);
    engine.get_spectrum_data_1024(m_spectrum.data());
    m_parts.view->show_spectrum(m_spectrum);
}

void PlayerController::show_notification()
{
    auto& notification = m_notification.ensure(m_parts.window);
    int const transparency = m_parts.settings->notification_transparency;
    if (m_current.kind == binding::SongKindStream) {
        auto const [first, second] = split_stream_title(m_stream_title);
        notification.show_notify(first.c_str(), second.c_str(), transparency);
    } else {
        notification.show_notify(m_current.artist, m_current.title, transparency);
    }
}

void PlayerController::restart_notification_timer()
{
    if (m_parts.settings->notification)
        set_timer(TimerNotification);
    else
        kill_timer(TimerNotification);
}

// The engine's text lives in a buffer of its own that it reuses: it is copied at once.
platform::LResult PlayerController::stream_text(platform::WParam wparam, char const* text)
{
    if (static_cast<std::intptr_t>(wparam) != stream_text_marker || !text || !*text)
        return stream_text_ignored;
    // A text still on its way when the stream stopped is not shown on a stopped player.
    if (!m_stream_playing)
        return stream_text_ignored;
    std::string title(text);
    if (title == m_stream_title)
        return stream_text_taken;
    m_stream_title = title;
    m_info_text = title;
    m_parts.view->show_info_text(title);
    send_play_list(EngineStreamText, wparam, reinterpret_cast<platform::LParam>(m_stream_title.c_str()));
    common::trace("%s\r\n", title.c_str());
    m_parts.publication->memory().set_title(title);
    m_parts.lyrics->stream_title_changed(title, std::max(ensure_engine().get_current_play_time(), 0));
    m_parts.publication->flip_change_toggle(m_parts.lyrics->line_count());
    restart_notification_timer();
    return stream_text_taken;
}

// A path that does not fit the song record is refused: cut, it would name another file.
void PlayerController::file_from_outside(char const* path)
{
    if (!path || !*path)
        return;
    if (std::string_view(path).size() >= sizeof(SongRecord::path)) {
        common::trace("path too long for the play list: %s\r\n", path);
        return;
    }
    // A second start can hand a file over while the start-up is still loading the panels.
    if (!m_panels_loaded && !m_parts.panels->find(binding::play_list_caption)) {
        m_files_before_play_list.emplace_back(path);
        return;
    }
    auto record = song_record_for(path);
    send_play_list(PanelAddFile, static_cast<platform::WParam>(m_parts.settings->file_execute_mode),
        reinterpret_cast<platform::LParam>(&record));
}

void PlayerController::panels_loaded()
{
    m_panels_loaded = true;
    for (auto const& path : std::exchange(m_files_before_play_list, {}))
        file_from_outside(path.c_str());
}

} // namespace velmora::controller
