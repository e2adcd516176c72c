// What the main window shows of playback: the controller's view, the lyric line and the title.

#include "common/trace.h"
#include "platform/gui/window_ops.h"
#include "player/mainwindow/main_window.h"
#include "player/mainwindow/window_title.h"

#include <algorithm>
#include <climits>

namespace velmora::mainwindow {

namespace {

// The play-list columns the strip names: the artist's and the title's.
constexpr std::string_view column_section = "LIST_HEADER";
constexpr std::string_view artist_column = "6255";
constexpr std::string_view title_column = "6252";
constexpr std::string_view unknown_artist = "UnKnown";

} // namespace

std::string song_strip_text(binding::SongRecord const& song, common::ProfileFile const& language_file)
{
    std::string const artist = song.artist;
    return language_file.read_string(column_section, artist_column, "Artist") + " : "
        + (artist.empty() ? std::string(unknown_artist) : artist) + "       "
        + language_file.read_string(column_section, title_column, "Title") + " : " + song.title;
}

void MainWindow::show_playing(bool playing)
{
    m_playing = playing;
    auto& pair = m_skin->toggle_pair();
    pair.show_for(playing);
    if (pair.is_pair())
        platform::invalidate_window(m_handle);
    if (m_playing_listener)
        m_playing_listener(playing);
    if (m_mini_mode)
        m_mini->show_playing(playing);
}

void MainWindow::show_song(binding::SongRecord const& song)
{
    ensure_playback_sections();
    auto const language_file = common::ProfileFile::load(m_parts.program_directory / m_parts.texts->file_name());
    set_strip_text(song_strip_text(song, language_file), 0, 0);
    m_playing_stream = song.kind == binding::SongKindStream;
    set_title(window_title(song.title, m_playing_stream ? std::string_view() : std::string_view(song.artist)));
    if (m_song_listener)
        m_song_listener(&song);
}

void MainWindow::show_stopped()
{
    if (m_strip_ready) {
        platform::WindowSurface surface(m_handle);
        m_strip.stop(&surface.surface());
    }
    m_skin->toggle_pair().show_for(false);
    set_title({});
    hide_play_bar_thumb();
    m_skin->seek_slider().clear();
    m_shown_time.reset();
    m_shown_bitrate.reset();
    m_shown_sample_rate.reset();
    m_strip_content.reset();
    m_playing = false;
    m_playing_stream = false;
    platform::invalidate_window(m_handle);
    if (m_song_listener)
        m_song_listener(nullptr);
    if (m_mini_mode)
        m_mini->show_stopped();
}

void MainWindow::hide_play_bar_thumb()
{
    if (auto* thumb = find("PLAYBAR_THUMB"); thumb && !thumb->is_hidden()) {
        thumb->hide();
        platform::invalidate_window(m_handle);
    }
}

void MainWindow::show_position(Position const& at)
{
    if (!m_skinned)
        return;
    ensure_playback_sections();
    int const length = at.total_ms / 1000;
    int const seconds = at.position_ms / 1000;
    // What this draws changes once a second: a tick that would draw what is shown already
    // draws nothing (a whole window shown again costs Qt's pool threads a wake-up each).
    if (m_shown_time && m_shown_time->elapsed == seconds && m_shown_time->length == (at.stream ? 0 : length)
        && m_shown_bitrate == std::clamp(at.bitrate, 0, 999)
        && m_shown_sample_rate == std::clamp(at.sample_rate_khz, 0, 99))
        return;
    auto& track = m_skin->seek_slider();
    if (m_seek && !m_held) {
        auto* back = find("PLAYBAR_BACK");
        auto* thumb = find("PLAYBAR_THUMB");
        if (length != track.cell_count()) {
            if (length > 0)
                track.setup(*back, *thumb, length);
            else
                track.clear();
        }
        platform::WindowSurface surface(m_handle);
        if (at.stream || !track.is_set()) {
            thumb->hide();
        } else {
            if (thumb->is_hidden())
                thumb->move_to(back->xpos, back->ypos);
            // The cell of the position in whole seconds; the last cell at the very end.
            m_seek->set_value(surface, std::min(seconds, track.cell_count() - 1) + 1);
        }
        if (seconds > 0 || at.stream)
            m_seek->paint(surface);
    }
    m_shown_time = ShownTime { .elapsed = seconds, .length = at.stream ? 0 : length };
    choose_shown_time();
    if (m_mini_mode)
        m_mini->show_time(m_shown_seconds, m_shows_remaining);
    // Three digits of kbps and two of kHz; an engine error shows 0. A rate of 1,000 kbps or more
    // (a WAV file's 1,411) has no three-digit form: the display stays blank rather than show a
    // number that is not the rate.
    m_shown_bitrate = std::max(at.bitrate, 0);
    m_shown_sample_rate = std::clamp(at.sample_rate_khz, 0, 99);
    draw_displays();
}

void MainWindow::draw_displays()
{
    platform::WindowSurface surface(m_handle);
    paint_displays(surface);
}

// The remaining time needs a length to count down from: a stream shows its elapsed time either
// way. The four digits hold no negative time (a position reported past the length) and at
// most 99:59.
void MainWindow::choose_shown_time()
{
    constexpr int longest_shown_time = 99 * 60 + 59;
    m_shows_remaining = !m_parts.settings->time_display && m_shown_time->length > 0;
    int const seconds = m_shows_remaining ? m_shown_time->length - m_shown_time->elapsed : m_shown_time->elapsed;
    m_shown_seconds = std::clamp(seconds, 0, longest_shown_time);
}

void MainWindow::toggle_time_display()
{
    m_parts.settings->time_display = !m_parts.settings->time_display;
    draw_time();
}

// The time display switched between elapsed and remaining: it shows the other at once.
void MainWindow::draw_time()
{
    if (!m_shown_time || !m_time.is_set())
        return;
    choose_shown_time();
    platform::WindowSurface surface(m_handle);
    m_time.draw_time(surface, m_shown_seconds, m_shows_remaining, platform::client_size(m_handle).width);
}

void MainWindow::show_channels(int channels)
{
    m_channels = channels;
    redraw_indicator("STEREO", std::max(channels - 1, 0));
}

void MainWindow::show_repeat(messages::RepeatMode mode)
{
    redraw_indicator("REPEAT", static_cast<int>(mode));
    if (m_mini_mode)
        m_mini->show_repeat(mode);
}

void MainWindow::show_shuffle(bool on)
{
    redraw_indicator("SHUFFLE", on ? 1 : 0);
    if (m_mini_mode)
        m_mini->show_shuffle(on);
}

void MainWindow::show_mute(bool on)
{
    redraw_indicator("VOL_MUTE", on ? 1 : 0);
    if (m_mini_mode)
        m_mini->show_mute(on);
}

void MainWindow::show_volume(int volume)
{
    if (m_volume) {
        platform::WindowSurface surface(m_handle);
        m_volume->set_value(surface, volume);
    }
    if (m_mini_mode)
        m_mini->show_volume(volume);
}

bool MainWindow::shows_spectrum() const
{
    return m_mini_mode ? m_mini->shows_spectrum() : m_spectrum.present();
}

// In mini mode the frame goes to the bar's spectrum instead.
void MainWindow::show_spectrum(std::span<float const, 1024> values)
{
    if (m_mini_mode) {
        m_mini->show_spectrum(values);
        return;
    }
    int const width = platform::client_size(m_handle).width;
    platform::WindowSurface surface(m_handle, m_spectrum.area(width));
    m_spectrum.draw_frame(surface, values, width);
}

void MainWindow::clear_spectrum()
{
    if (m_mini)
        m_mini->clear_spectrum();
    platform::WindowSurface surface(m_handle);
    m_spectrum.clear(surface, platform::client_size(m_handle).width);
}

void MainWindow::show_info_text(std::string_view text)
{
    set_strip_text(text, 0, 0);
    // During radio the text is the station's current song.
    if (m_playing_stream && m_playing && !text.empty())
        set_title(std::string(text));
}

void MainWindow::show_lyric_line(std::string_view text, std::int64_t begin_ms, std::int64_t end_ms)
{
    common::trace("lyric line %lld-%lld: %.*s\r\n", static_cast<long long>(begin_ms), static_cast<long long>(end_ms),
        static_cast<int>(text.size()), text.data());
    set_strip_text(text, begin_ms, end_ms);
}

void MainWindow::redraw_indicator(char const* name, int value)
{
    if (auto* control = find(name)) {
        platform::WindowSurface surface(m_handle);
        skin::draw_indicator(surface, *control, value);
    }
}

// The strip of the window on show takes the text; it is reset before and started afterwards.
void MainWindow::set_strip_text(std::string_view text, std::int64_t begin_ms, std::int64_t end_ms)
{
    auto const in_int = [](std::int64_t ms) { return static_cast<int>(std::clamp<std::int64_t>(ms, 0, INT_MAX)); };
    m_strip_content = StripContent { std::string(text), in_int(begin_ms), in_int(end_ms) };
    show_strip_text();
}

void MainWindow::show_strip_text()
{
    if (!m_strip_content)
        return;
    auto const& [text, begin_ms, end_ms] = *m_strip_content;
    if (m_mini_mode) {
        m_mini->show_text(text, begin_ms, end_ms);
        return;
    }
    set_up_strip();
    if (!m_strip_ready)
        return;
    platform::WindowSurface surface(m_handle);
    m_strip.stop(&surface.surface());
    m_strip.set_text(text, begin_ms, end_ms);
    m_strip.start();
    draw_strip(surface);
}

// The title: the song, then the program's caption text; the program's name alone when nothing
// plays. The owner window carries it as its caption; on this desktop the main window holds the
// task-bar entry, so the desktop shows it there, while the main window's caption stays the one
// a second instance finds it by.
void MainWindow::set_title(std::string const& song_text)
{
    m_title = song_text.empty() ? std::string(program_title) : song_text;
    if (m_parts.owner)
        platform::set_window_caption(m_parts.owner, m_title);
    platform::set_desktop_title(m_handle, m_title);
    if (m_mini)
        m_mini->set_desktop_title(m_title);
}

} // namespace velmora::mainwindow
