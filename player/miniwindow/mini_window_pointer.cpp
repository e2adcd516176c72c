// The mini window under the pointer and the keyboard: the grip, the volume slider, the
// indicators, the buttons' commands, and the keys and wheel that step the volume.

#include "common/messages.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"
#include "player/miniwindow/mini_window.h"
#include "player/skin/control_commands.h"

#include <algorithm>
#include <cstdint>

namespace velmora::miniwindow {

namespace msg = velmora::messages;

namespace {

constexpr std::string_view grip_name = "MINI_GRIP";

// The areas that show something but do nothing when pressed: the bar moves by them.
bool is_display(SkinControl const& control)
{
    return control.group == "InfoText" || control.group == "Time" || control.group == "Vis";
}

} // namespace

bool MiniWindow::on_grip(platform::Point at) const
{
    if (auto* grip = find(grip_name); grip && grip->contains(at.x, at.y))
        return true;
    // The bar's last pixels are a grip in every skin, where no control lies.
    int const width = client_width();
    return at.x >= width - grip_edge && at.x < width && !m_window.controls().hit_test(at.x, at.y);
}

bool MiniWindow::pointer(unsigned message, platform::Point at, platform::WParam)
{
    if (!m_skinned)
        return false;
    switch (message) {
    case msg::MouseMove: {
        if (m_resize_grab) {
            set_width(at.x + *m_resize_grab);
            return true;
        }
        if (m_volume && m_volume->held()) {
            {
                platform::WindowSurface surface(handle());
                m_volume->drag(surface, at.x, at.y);
            }
            volume_moved(m_volume->value_of_last_point(), false);
            return true;
        }
        bool const sizing = on_grip(at);
        if (sizing != m_sizing_cursor) {
            m_sizing_cursor = sizing;
            platform::set_window_cursor(
                handle(), sizing ? platform::CursorShape::SizeHorizontal : platform::CursorShape::Arrow);
        }
        return false;
    }
    case msg::LeftButtonDown: {
        if (on_grip(at)) {
            m_resize_grab = client_width() - at.x;
            return true;
        }
        bool pressed = false;
        if (m_volume) {
            platform::WindowSurface surface(handle());
            pressed = m_volume->press(surface, at.x, at.y);
        }
        if (pressed) {
            volume_moved(m_volume->value_of_last_point(), false);
            return true;
        }
        SkinControl* hit = m_window.controls().hit_test(at.x, at.y);
        // The indicators act on the press.
        if (hit && hit->group == "Status") {
            click(*hit);
            return true;
        }
        if (hit && is_display(*hit)) {
            platform::start_caption_move(handle());
            return true;
        }
        return false;
    }
    case msg::LeftButtonUp: {
        if (m_resize_grab) {
            m_resize_grab.reset();
            return true;
        }
        if (m_volume && m_volume->held()) {
            int value = 0;
            {
                platform::WindowSurface surface(handle());
                value = m_volume->release(surface);
            }
            volume_moved(value, true);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// The volume follows a held slider at once unless muted; letting go sets it either way.
void MiniWindow::volume_moved(int value, bool released)
{
    if (!m_parts.set_volume || (!released && m_parts.settings->mute))
        return;
    m_parts.set_volume(std::min(value, settings::Settings::max_volume));
}

platform::LResult MiniWindow::message(unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    switch (message) {
    case msg::RightButtonUp:
        if (m_parts.context_menu)
            m_parts.context_menu(platform::client_to_screen(handle(), platform::point_from_lparam(lparam)));
        return 0;
    case msg::Timer:
        m_ticker->handle(message, wparam);
        return 0;
    case msg::Command:
        // Menu commands chosen in the bar are the player's: they go on unchanged.
        post_command(static_cast<unsigned>(wparam));
        return 0;
    case msg::MouseWheel: {
        auto const delta = static_cast<std::int16_t>(wparam >> 16 & 0xFFFF);
        if (delta != 0)
            post_command(delta > 0 ? msg::CommandVolumeUp : msg::CommandVolumeDown);
        return 0;
    }
    case msg::KeyDown:
        switch (wparam) {
        case platform::VkUp:
            post_command(msg::CommandVolumeUp);
            return 0;
        case platform::VkDown:
            post_command(msg::CommandVolumeDown);
            return 0;
        case platform::VkLeft:
            post_command(msg::CommandSeekBack);
            return 0;
        case platform::VkRight:
            post_command(msg::CommandSeekForward);
            return 0;
        default:
            // The other keys are the main window's shortcuts (Space, M, Ctrl+P...): the bar
            // stands in for it.
            return platform::send_message(m_parts.main_window, msg::KeyDown, wparam, lparam);
        }
    default:
        return 0;
    }
}

void MiniWindow::post_command(unsigned command) const
{
    platform::post_message(m_parts.main_window, msg::Command, command);
}

// What a control does before its command goes to the main window.
void MiniWindow::click(SkinControl& control)
{
    std::string_view const name = control.name;
    if (name == "PAUSE") {
        m_pair.show_for(!m_pair.pause_visible());
        platform::invalidate_window(handle());
    } else if (name == "STOP") {
        m_pair.show_for(false);
        stop_strip();
        platform::invalidate_window(handle());
    } else if (name == "MAIN_SYS_EXIT") {
        stop_strip();
    } else if (name == "MINI_SYS_FULL") {
        write_position();
    } else if (name == "VOL_MUTE") {
        redraw_indicator("VOL_MUTE", m_parts.settings->mute ? 0 : 1);
    }
    if (auto command = skin::control_command(name, m_parts.settings->repeat, skin::CommandWindow::Mini))
        post_command(*command);
}

} // namespace velmora::miniwindow
