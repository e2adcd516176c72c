// Mini mode: the main window hides and its mini window takes its place, and back.

#include "common/trace.h"
#include "platform/gui/window_ops.h"
#include "player/controller/player_controller.h"
#include "player/mainwindow/main_window.h"
#include "player/menus/menu_layout.h"
#include "player/skin/skin_section_loader.h"

namespace velmora::mainwindow {

// The bar reads the skin's mini window once per skin applied, on first need.
bool MainWindow::ensure_mini_skin()
{
    if (!m_mini)
        m_mini = std::make_unique<miniwindow::MiniWindow>(miniwindow::MiniWindowParts {
            .owner = m_parts.owner,
            .main_window = m_handle,
            .settings = m_parts.settings,
            .info = m_parts.info,
            .set_volume =
                [this](int volume) {
                    if (m_controller)
                        m_controller->set_volume(volume);
                },
            .context_menu =
                [this](platform::Point at) {
                    if (!m_menu_handler)
                        return;
                    m_menu_open = true;
                    m_menu_handler(menus::MenuContext, at);
                    m_menu_open = false;
                },
        });
    if (!m_mini_tooltips) {
        m_mini_tooltips
            = std::make_unique<skin::SkinTooltips>(m_mini->handle(), [this] { return &m_mini->controls(); });
        m_mini_tooltips->set_replacements(
            m_english_tooltips ? skin::english_tooltips(m_parts.program_directory, "mini") : skin::TooltipTexts {});
    }
    if (m_mini_skin_serial == m_skin_serial)
        return m_mini->has_skin();
    m_mini_skin_serial = m_skin_serial;
    skin::SkinSectionLoader loader(m_skin->theme(), m_skin->applied_theme_values(), m_skin->double_density());
    auto applied
        = m_mini->apply_skin(m_skin->description(), loader, m_playing, platform::window_pixel_ratio(m_mini->handle()));
    if (!applied) {
        common::trace("mini window: %s\r\n", applied.error().c_str());
        return false;
    }
    return true;
}

bool MainWindow::enter_mini_mode()
{
    if (!m_skinned || !ensure_mini_skin()) {
        m_parts.settings->mini_mode = false;
        return false;
    }
    if (!m_mini->placed())
        m_mini->place(platform::window_rect(m_handle));
    bool const was_mini = std::exchange(m_mini_mode, true);
    m_parts.settings->mini_mode = true;
    if (!was_mini)
        hand_over_to_mini();
    set_player_visible(!m_parts.settings->hidden);
    return true;
}

// The bar shows what this window showed: its strip runs instead of this one's.
void MainWindow::hand_over_to_mini()
{
    {
        // This window keeps no stale frame for its return.
        platform::WindowSurface surface(m_handle);
        if (m_strip_ready)
            m_strip.stop(&surface.surface());
        m_spectrum.clear(surface, platform::client_size(m_handle).width);
    }
    m_mini->show_playing(m_playing);
    m_mini->show_repeat(m_parts.settings->repeat);
    m_mini->show_shuffle(m_parts.settings->shuffle);
    m_mini->show_mute(m_parts.settings->mute);
    m_mini->show_volume(m_parts.settings->volume);
    m_mini->show_panels();
    if (m_shown_time)
        m_mini->show_time(m_shown_seconds, m_shows_remaining);
    m_mini->clear_spectrum();
    m_mini->set_desktop_title(m_title.empty() ? std::string(program_title) : m_title);
    show_strip_text();
}

void MainWindow::leave_mini_mode()
{
    if (!m_mini_mode)
        return;
    m_mini->write_position();
    m_mini_mode = false;
    m_parts.settings->mini_mode = false;
    set_player_visible(!m_parts.settings->hidden);
    show_strip_text();
    platform::invalidate_window(m_handle);
}

void MainWindow::set_player_visible(bool visible)
{
    if (m_mini)
        m_mini->show(visible && m_mini_mode);
    platform::set_window_visible(m_handle, visible && !m_mini_mode);
    if (visible)
        platform::set_foreground_window(shown_window());
}

platform::WindowHandle MainWindow::shown_window() const
{
    return m_mini_mode ? m_mini->handle() : m_handle;
}

// A skin was applied: the spectrum is set up again when next needed, and the bar reads the
// new skin at once while it is on show (keeping its place and width).
void MainWindow::skin_changed()
{
    ++m_skin_serial;
    m_spectrum.reset();
    m_spectrum_ready = false;
    if (m_mini_mode && !ensure_mini_skin())
        leave_mini_mode();
}

} // namespace velmora::mainwindow
