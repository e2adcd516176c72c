// The main window's skin: applying it at start-up, the sections read when first needed, the
// sliders, and painting.

#include "platform/gui/window_ops.h"
#include "player/mainwindow/main_window.h"

namespace velmora::mainwindow {

namespace {

constexpr std::string_view main_section = "MAIN";
constexpr std::string_view text_info_section = "TEXT_INFO";

} // namespace

bool MainWindow::apply_start_up_skin()
{
    // The theme file's predefined themes set how many theme numbers are valid, and the saved
    // number is checked against that count.
    auto const theme_file = common::ProfileFile::load(m_parts.program_directory / skin::theme_file_name);
    int const theme = skin::validated_theme(m_parts.settings->color_theme.value_or(skin::theme_none),
        static_cast<int>(skin::predefined_themes(theme_file).size()));
    // Any result other than Applied leaves the window unskinned, with no buttons or sliders built.
    if (m_skin->start_up(theme, m_parts.settings->volume) != skin::MainSkin::Result::Applied)
        return false;
    m_buttons = std::make_unique<skin::ButtonSet>(
        m_skin->controls(), std::initializer_list<std::string_view> { "Controls", "Menu" });
    set_up_sliders();
    // The strip is set up again at first use, from the newly applied skin.
    m_strip_ready = false;
    m_skinned = true;
    platform::invalidate_window(m_handle);
    return true;
}

void MainWindow::set_up_sliders()
{
    // m_held points into m_seek or m_volume, so it is cleared before either is destroyed.
    m_held = nullptr;
    m_seek.reset();
    m_volume.reset();
    // Each slider exists only when the skin has both its back and its thumb controls.
    if (auto* back = find("PLAYBAR_BACK"), *thumb = find("PLAYBAR_THUMB"); back && thumb)
        m_seek.emplace(m_skin->seek_slider(), *back, *thumb);
    if (auto* back = find("VOL_BACK"), *thumb = find("VOL_THUMB"); back && thumb)
        m_volume.emplace(m_skin->volume_slider(), *back, *thumb);
}

// "//Controls" and "//Menu" hold what the paint shows and the pointer hits.
void MainWindow::ensure_controls()
{
    if (!m_skinned)
        return;
    m_skin->ensure(skin::LateSection::Controls);
    m_skin->ensure(skin::LateSection::Menu);
}

// Playback needs the displays, the strip and the spectrum.
void MainWindow::ensure_playback_sections()
{
    if (!m_skinned)
        return;
    // These sections hold the digit, spectrum and TEXT_INFO controls that set_up_displays and
    // set_up_strip look up.
    for (auto section : { skin::LateSection::Vis, skin::LateSection::InfoText, skin::LateSection::Time })
        m_skin->ensure(section);
    set_up_displays();
}

void MainWindow::set_up_displays()
{
    auto* background = find(main_section);
    // Each display is set up once, until skin_applied resets it, and is left unset when its digit
    // control is missing. Time takes four digits (up to 99:59), bitrate three and sample rate two.
    if (auto* digits = find("TIME_BIG"); digits && !m_time.is_set())
        m_time.setup({ .digits = digits,
            .background = background,
            .separator = find("TIME_BIG_SP"),
            .sign = find("TIME_BIG_REMAIN"),
            .digit_count = 4 });
    if (auto* digits = find("KBPS"); digits && !m_bitrate.is_set())
        m_bitrate.setup({ .digits = digits, .background = background, .digit_count = 3 });
    if (auto* digits = find("KHZ"); digits && !m_sample_rate.is_set())
        m_sample_rate.setup({ .digits = digits, .background = background, .digit_count = 2 });
    // skin_changed clears m_spectrum_ready, so the spectrum is set up again for a new skin.
    if (!m_spectrum_ready) {
        m_spectrum.setup(m_skin->controls(), platform::window_pixel_ratio(m_handle));
        m_spectrum_ready = true;
    }
}

// The strip is made on first use: its font from Info.ini, its background from the skin.
void MainWindow::set_up_strip()
{
    // show_strip_text calls this while the strip is not ready, so a skin whose TEXT_INFO has no
    // image is looked up again on every call.
    if (m_strip_ready)
        return;
    ensure_playback_sections();
    auto* control = find("TEXT_INFO");
    auto const* image = control ? control->current_image() : nullptr;
    // Without an image the strip stays unready, and draw_strip and refresh_strip_font leave it
    // alone.
    if (!image || !image->bitmap)
        return;
    m_strip.set_font(*m_parts.info, text_info_section);
    m_strip.set_background(
        image->bitmap.get(), control->rect(), platform::screen_size().width, platform::window_pixel_ratio(m_handle));
    m_strip_ready = true;
}

void MainWindow::refresh_strip_font()
{
    // An unready strip is skipped here because set_up_strip reads the font at first use.
    if (m_strip_ready)
        m_strip.set_font(*m_parts.info, text_info_section);
    if (m_mini)
        m_mini->refresh_strip_font();
}

void MainWindow::paint(platform::DrawingSurface& surface)
{
    if (!m_skinned)
        return;
    ensure_controls();
    // The background is drawn first, with image 0, and the buttons and indicators are drawn over
    // it.
    if (auto* background = find(main_section))
        skin::draw_control(surface, *background, 0);
    m_buttons->paint(surface);
    if (auto* repeat = find("REPEAT"))
        skin::draw_indicator(surface, *repeat, static_cast<int>(m_parts.settings->repeat));
    if (auto* shuffle = find("SHUFFLE"))
        skin::draw_indicator(surface, *shuffle, m_parts.settings->shuffle ? 1 : 0);
    if (auto* mute = find("VOL_MUTE"))
        skin::draw_indicator(surface, *mute, m_parts.settings->mute ? 1 : 0);
    // The sliders are drawn only when the skin has both.
    if (m_seek && m_volume) {
        m_seek->paint(surface);
        m_volume->paint(surface);
    }
    if (auto* stereo = find("STEREO"))
        skin::draw_indicator(surface, *stereo, std::max(m_channels - 1, 0));
    paint_displays(surface);
    m_spectrum.paint(surface, platform::client_size(m_handle).width);
}

// The displays draw themselves when their values change; a full repaint shows their last
// values again, and the strip where it stands.
void MainWindow::paint_displays(platform::DrawingSurface& surface)
{
    int const width = platform::client_size(m_handle).width;
    // Only values recorded by show_position are drawn, and show_stopped clears them, so after a
    // stop these displays draw nothing.
    if (m_shown_time && m_time.is_set())
        m_time.draw_time(surface, m_shown_seconds, m_shows_remaining, width);
    if (m_shown_bitrate && m_bitrate.is_set()) {
        // A bitrate above largest_shown_bitrate, such as 1411, is drawn blank.
        if (*m_shown_bitrate > largest_shown_bitrate)
            m_bitrate.draw_blank(surface);
        else
            m_bitrate.draw_number(surface, *m_shown_bitrate);
    }
    if (m_shown_sample_rate && m_sample_rate.is_set())
        m_sample_rate.draw_number(surface, *m_shown_sample_rate);
    draw_strip(surface);
}

void MainWindow::draw_strip(platform::DrawingSurface& surface)
{
    // The strip paints only once set_up_strip has succeeded.
    if (m_strip_ready)
        m_strip.paint(surface);
}

} // namespace velmora::mainwindow
