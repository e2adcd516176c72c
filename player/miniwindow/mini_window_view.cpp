// What the mini window shows of playback, as the main window hands it on in mini mode.

#include "platform/gui/window_ops.h"
#include "player/miniwindow/mini_window.h"

namespace velmora::miniwindow {

namespace {

// PLAYLIST and EQUALIZER show this image while their panel is open, image 0 otherwise.
constexpr int panel_open_image = 3;

} // namespace

void MiniWindow::show_playing(bool playing)
{
    m_playing = playing;
    m_pair.show_for(playing);
    if (m_pair.is_pair())
        platform::invalidate_window(handle());
}

// The line is centred in the strip's height and scrolls within its time like the main
// window's; the strip starts over with each line.
void MiniWindow::show_text(std::string_view text, int begin_ms, int end_ms)
{
    m_text = StripText { std::string(text), begin_ms, end_ms };
    if (!m_strip_ready)
        return;
    platform::WindowSurface surface(handle());
    m_strip.stop(&surface.surface());
    m_strip.set_text_centred(text, begin_ms, end_ms, m_strip_height);
    if (is_visible())
        m_strip.start();
    m_strip.paint(surface);
}

void MiniWindow::show_stopped()
{
    stop_strip();
    m_text.reset();
    m_pair.show_for(false);
    m_playing = false;
    m_shown_time.reset();
    platform::invalidate_window(handle());
}

void MiniWindow::show_time(int seconds, bool remaining)
{
    m_shown_time = { seconds, remaining };
    if (!m_time.is_set())
        return;
    platform::WindowSurface surface(handle());
    m_time.draw_time(surface, seconds, remaining, client_width());
}

void MiniWindow::show_repeat(messages::RepeatMode mode)
{
    redraw_indicator("REPEAT", static_cast<int>(mode));
}

void MiniWindow::show_shuffle(bool on)
{
    redraw_indicator("SHUFFLE", on ? 1 : 0);
}

void MiniWindow::show_mute(bool on)
{
    redraw_indicator("VOL_MUTE", on ? 1 : 0);
}

void MiniWindow::show_volume(int volume)
{
    if (!m_volume)
        return;
    platform::WindowSurface surface(handle());
    m_volume->set_value(surface, volume);
}

void MiniWindow::show_panels()
{
    struct Latch {
        char const* name;
        bool open;
    };
    for (auto [name, open] : { Latch { "PLAYLIST", m_parts.settings->playlist_shown },
             Latch { "EQUALIZER", m_parts.settings->equalizer_shown } })
        if (auto* control = find(name); control && control->state != (open ? panel_open_image : 0)) {
            control->set_state(open ? panel_open_image : 0);
            platform::invalidate_window(handle(), control->rect());
        }
}

void MiniWindow::show_spectrum(skin::SpectrumValues values)
{
    int const width = client_width();
    platform::WindowSurface surface(handle(), m_spectrum.area(width));
    m_spectrum.draw_frame(surface, values, width);
}

void MiniWindow::clear_spectrum()
{
    platform::WindowSurface surface(handle());
    m_spectrum.clear(surface, client_width());
}

} // namespace velmora::miniwindow
