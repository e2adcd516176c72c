/*
 * Builds the main window and its skin helpers, and routes its messages: painting and pointer input
 * are handled here, while commands and every other message go on to the handler the program
 * installs. The window is created first, because the skin, the strip ticker and the tooltips all
 * take its handle. The destructor clears the handler and releases the helpers before it destroys
 * the window.
 */
#include "player/mainwindow/main_window.h"

#include "common/messages.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"
#include "player/settings/window_position.h"

namespace velmora::mainwindow {

namespace msg = velmora::messages;

MainWindow::MainWindow(MainWindowParts parts)
    : m_parts(std::move(parts))
{
    m_handle = platform::create_window({ main_window_class, main_window_caption, m_parts.owner,
        [this](platform::WindowHandle window, unsigned message, platform::WParam wparam, platform::LParam lparam) {
            return handle_message(window, message, wparam, lparam);
        },
        true });
    // The owner window has no window of its own on this desktop: the main window keeps the
    // task-bar entry, so a minimised player can be found again.
    platform::move_window(m_handle, m_parts.placement);
    // double_density is set only when the screen's pixel ratio is above 1.0.
    m_skin = std::make_unique<skin::MainSkin>(skin::MainSkinContext { .window = m_handle,
                                                  .program_directory = m_parts.program_directory,
                                                  .registry = m_parts.registry,
                                                  .settings = m_parts.info,
                                                  .language = m_parts.texts,
                                                  .double_density = platform::screen_pixel_ratio() > 1.0 },
        *m_parts.unpacker);
    m_buttons = std::make_unique<skin::ButtonSet>(
        m_skin->controls(), std::initializer_list<std::string_view> { "Controls", "Menu" });
    m_strip_ticker = std::make_unique<skin::StripTicker>(m_handle, m_strip);
    // The tooltips get no control list until a skin has been applied; after that, ensure_controls
    // runs before the list is handed out.
    m_tooltips = std::make_unique<skin::SkinTooltips>(m_handle, [this]() -> SkinControlList const* {
        if (!m_skinned)
            return nullptr;
        ensure_controls();
        return &m_skin->controls();
    });
    m_skin->set_hooks({ .finished = [this] { skin_changed(); } });
}

// The object goes after the program's frame has stopped listening: the window, if it is still
// there, is destroyed without telling anybody.
MainWindow::~MainWindow()
{
    // The forwarding handler is emptied first, so messages that come while the window goes are
    // handled here only.
    m_forward = {};
    m_tooltips.reset();
    m_mini_tooltips.reset();
    m_strip_ticker.reset();
    m_mini.reset();
    platform::destroy_window(m_handle);
}

void MainWindow::forward_command(unsigned command)
{
    // This is sent, not posted, so the command has gone through handle_message's Command case when
    // this returns.
    platform::send_message(m_handle, msg::Command, command);
}

void MainWindow::write_position()
{
    // The mini window writes its position whenever it exists, in either mode.
    if (m_mini)
        m_mini->write_position();
    auto const rect = platform::window_rect(m_handle);
    if (rect.is_empty())
        return;
    settings::write_window_position(
        *m_parts.info, "MAIN_POS", settings::Rectangle { rect.left, rect.top, rect.width(), rect.height() });
}

int MainWindow::message_box(std::string_view text, std::string_view caption, unsigned style)
{
    // This is a counter rather than a flag, so nested message boxes keep in_message_box true until
    // the last one closes.
    ++m_message_boxes;
    int const answer = platform::message_box(m_handle, text, caption, style);
    --m_message_boxes;
    return answer;
}

platform::LResult MainWindow::handle_message(
    platform::WindowHandle window, unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    // The point is decoded for every message, but only the pointer messages use it.
    platform::Point const at = platform::point_from_lparam(lparam);
    switch (message) {
    case msg::Paint:
        // wparam carries the drawing surface; a zero wparam draws nothing.
        if (wparam)
            paint(*reinterpret_cast<platform::DrawingSurface*>(wparam));
        return 0;
    case msg::MouseMove:
        pointer_move(at.x, at.y, wparam);
        return 0;
    case msg::MouseLeave:
        // A point of (-1, -1) lies outside every button and clears the hover. This is skipped
        // while a slider is held, so its drag goes on.
        if (m_skinned && !m_held) {
            platform::WindowSurface surface(window);
            m_buttons->pointer_move(surface, -1, -1);
        }
        return 0;
    case msg::LeftButtonDown:
        left_press(at.x, at.y);
        return 0;
    case msg::LeftButtonUp:
        left_release(at.x, at.y);
        return 0;
    case msg::RightButtonUp:
        open_context_menu(at.x, at.y);
        return 0;
    case msg::Move:
        window_moved(at);
        // break rather than return, so the installed handler also sees the move.
        break;
    case msg::Timer:
        // The strip ticker's own timer ends here; other timers go on to the handler.
        if (m_strip_ticker->handle(message, wparam))
            return 0;
        break;
    case msg::Command: {
        // The command returns directly after forwarding, so it is not forwarded a second time at
        // the end.
        auto const result = m_forward ? m_forward(window, message, wparam, lparam) : 0;
        // A command may have opened or closed a panel: the bar's panel buttons follow.
        if (m_mini_mode)
            m_mini->show_panels();
        return result;
    }
    case msg::Destroy:
        // The strip stops and the positions are written before the mini window is hidden and the
        // message is forwarded.
        m_strip.stop(nullptr);
        write_position();
        if (m_mini)
            m_mini->show(false);
        break;
    default:
        break;
    }
    // Without an installed handler, a message gets 0.
    return m_forward ? m_forward(window, message, wparam, lparam) : 0;
}

} // namespace velmora::mainwindow
