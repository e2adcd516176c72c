// The main window while the player runs: another skin or colour theme applied to the whole
// window, the menus popped up from the skinned menu buttons and the right button, and the
// tooltips that follow the skin.

#include "platform/gui/window_ops.h"
#include "player/controller/player_controller.h"
#include "player/mainwindow/main_window.h"
#include "player/menus/menu_layout.h"

namespace velmora::mainwindow {

bool MainWindow::pick_skin(std::string_view menu_text)
{
    bool const playing = m_controller && m_controller->ensure_engine().is_active();
    if (m_skin->pick(menu_text, m_parts.settings->volume, playing) != skin::MainSkin::Result::Applied)
        return false;
    skin_applied();
    return true;
}

bool MainWindow::apply_theme(int theme)
{
    bool const playing = m_controller && m_controller->ensure_engine().is_active();
    if (m_skin->apply(theme, m_parts.settings->volume, playing) != skin::MainSkin::Result::Applied)
        return false;
    skin_applied();
    return true;
}

// Everything the window built on the previous control list is built again on the new one; the
// strip takes the new skin's font and colour (written to Info.ini by the skin) and shows its
// text again.
void MainWindow::skin_applied()
{
    m_buttons = std::make_unique<skin::ButtonSet>(
        m_skin->controls(), std::initializer_list<std::string_view> { "Controls", "Menu" });
    set_up_sliders();
    m_time = {};
    m_bitrate = {};
    m_sample_rate = {};
    m_skinned = true;
    m_strip.stop(nullptr);
    m_strip_ready = false;
    set_up_displays();
    show_strip_text();
    platform::invalidate_window(m_handle);
    if (m_skin_changed)
        m_skin_changed(m_skin->description(), m_skin->theme());
}

void MainWindow::set_english_tooltips(bool english)
{
    m_english_tooltips = english;
    m_tooltips->set_replacements(
        english ? skin::english_tooltips(m_parts.program_directory, "player") : skin::TooltipTexts {});
    if (m_mini_tooltips)
        m_mini_tooltips->set_replacements(
            english ? skin::english_tooltips(m_parts.program_directory, "mini") : skin::TooltipTexts {});
}

std::filesystem::path MainWindow::face_bitmap() const
{
    auto* face = m_skin->controls().find("MAIN", "Background");
    auto const* image = face ? face->image(0) : nullptr;
    return image ? std::filesystem::path(image->file_name) : std::filesystem::path();
}

// The button looks pressed while its menu is open. The menu's command arrives after it has
// closed, posted; the skin may have changed meanwhile, so the button is not touched afterwards.
void MainWindow::open_menu(SkinControl& button)
{
    int const index = menus::menu_of_button(button.name);
    if (index < 0 || !m_menu_handler)
        return;
    {
        platform::WindowSurface surface(m_handle);
        skin::draw_control(surface, button, 2);
    }
    auto const rect = button.rect();
    auto const corner = platform::client_to_screen(m_handle, { rect.left, rect.bottom });
    m_menu_open = true;
    m_menu_handler(index, corner);
    m_menu_open = false;
    m_buttons->cancel();
    platform::invalidate_window(m_handle);
}

void MainWindow::open_context_menu(int x, int y)
{
    if (!m_menu_handler)
        return;
    m_menu_open = true;
    m_menu_handler(menus::MenuContext, platform::client_to_screen(m_handle, { x, y }));
    m_menu_open = false;
}

} // namespace velmora::mainwindow
