// The main window under the pointer: hover and press looks, the click dispatcher, the two
// sliders, the time display's switch, and dragging the window with its docked panels.

#include "common/messages.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"
#include "player/controller/player_controller.h"
#include "player/mainwindow/main_window.h"
#include "player/skin/control_commands.h"

#include <algorithm>

namespace velmora::mainwindow {

namespace msg = velmora::messages;

namespace {

bool is_menu_button(SkinControl const& control)
{
    return control.group == "Menu" && control.name.starts_with("MENU_");
}

} // namespace

void MainWindow::pointer_move(int x, int y, platform::WParam buttons)
{
    // Any move without the left button held ends a window drag, so a later move of the window no
    // longer takes the docked windows along.
    if (!(buttons & platform::MouseLeftButton))
        m_drag.reset();
    if (!m_skinned)
        return;
    // The "Controls" and "Menu" sections must be read before m_buttons and the slider controls are
    // used.
    ensure_controls();
    {
        platform::WindowSurface surface(m_handle);
        m_buttons->pointer_move(surface, x, y);
        // A held slider takes every move. Otherwise the seek bar shows its hover look only while
        // its thumb is on show, which show_position and show_stopped decide.
        if (m_held)
            m_held->drag(surface, x, y);
        else if (m_seek && !find("PLAYBAR_THUMB")->is_hidden())
            m_seek->hover(surface, x, y);
    }
    // Each move passes the held slider's value on to slider_moved, where only the volume slider
    // acts on it.
    if (m_held)
        slider_moved(*m_held, m_held->value_of_last_point());
}

void MainWindow::left_press(int x, int y)
{
    // Without a skin there is nothing to hit, so any press drags the window.
    if (!m_skinned) {
        start_window_drag();
        return;
    }
    ensure_controls();
    // The time display is set up here, so the m_time hit test below can find the digits on the
    // first press.
    ensure_playback_sections();
    SkinControl* hit = m_skin->controls().hit_test(x, y);
    // Menu buttons are checked first, so open_menu gives them its own pressed look instead of the
    // button set's.
    if (hit && is_menu_button(*hit)) {
        open_menu(*hit);
        return;
    }
    int const width = platform::client_size(m_handle).width;
    // A press on the time digits only switches between elapsed and remaining time.
    if (m_time.is_set() && m_time.contains(x, y, width)) {
        toggle_time_display();
        return;
    }
    {
        platform::WindowSurface surface(m_handle);
        // The seek slider is tried before the volume slider, and the first one whose press lands
        // holds the pointer until the release.
        for (auto* slider : { m_seek ? &*m_seek : nullptr, m_volume ? &*m_volume : nullptr })
            if (slider && slider->press(surface, x, y)) {
                m_held = slider;
                break;
            }
        // A button press only changes how the button looks; its command runs on the release, in
        // left_release.
        if (!m_held && m_buttons->press(surface, x, y))
            return;
    }
    // A press on a slider track sets the value at once, as a drag would.
    if (m_held) {
        slider_moved(*m_held, m_held->value_of_last_point());
        return;
    }
    // A control outside the button set and the sliders acts on the press itself.
    if (hit) {
        click(*hit);
        return;
    }
    start_window_drag();
}

void MainWindow::left_release(int x, int y)
{
    // The release returns the control to act on, or none, so a release away from the pressed
    // button runs nothing.
    if (m_buttons && m_buttons->pressed()) {
        SkinControl* clicked = nullptr;
        {
            platform::WindowSurface surface(m_handle);
            clicked = m_buttons->release(surface, x, y);
        }
        if (clicked)
            click(*clicked);
    }
    // m_held is cleared here, whichever slider it held, before that slider's release is handled.
    auto* held = std::exchange(m_held, nullptr);
    if (!held)
        return;
    int value = 0;
    {
        platform::WindowSurface surface(m_handle);
        value = held->release(surface);
    }
    // The seek value is the thumb's position in whole seconds, so a release at 75 seeks to 75000
    // ms. The spectrum timer is stopped for the seek and set again afterwards.
    if (held == &*m_seek) {
        platform::kill_timer(m_handle, msg::TimerSpectrum);
        if (m_controller)
            m_controller->seek_to(value * 1000);
        platform::set_timer(m_handle, msg::TimerSpectrum);
    } else if (m_controller) {
        // The release sets the volume even while muted, unlike slider_moved, and caps it at
        // max_volume.
        m_controller->set_volume(std::min(value, settings::Settings::max_volume));
    }
}

// A held volume slider sets the volume as it moves (the seek slider waits for the release).
void MainWindow::slider_moved(skin::SliderControl& slider, int value)
{
    // While the player is muted, dragging the volume slider sets nothing until the release.
    if (m_volume && &slider == &*m_volume && m_controller && !m_parts.settings->mute)
        m_controller->set_volume(std::min(value, settings::Settings::max_volume));
}

// The press or release landed on a control: its action.
void MainWindow::click(SkinControl& control)
{
    // Menu buttons act on the press through open_menu, so a release on one does nothing here.
    if (is_menu_button(control))
        return;
    // The repeat setting is passed along, so the command chosen for a control may depend on the
    // current repeat mode.
    if (auto command = skin::control_command(control.name, m_parts.settings->repeat, skin::CommandWindow::Main))
        forward_command(*command);
}

// A press on no control moves the window like its caption, taking the docked windows along.
void MainWindow::start_window_drag()
{
    // The group keeps every window's starting rect, so each move places the windows by their
    // offset from where the drag began.
    DragGroup group;
    Rect const main_rect = platform::window_rect(m_handle);
    group.main_start = main_rect.top_left();
    // The main window is index 0 in windows, rects and visible. Later steps count on that, through
    // the index checks below and member_starts.front().
    std::vector<platform::WindowHandle> windows { m_handle };
    if (m_dock_windows)
        for (auto window : m_dock_windows())
            if (window != m_handle)
                windows.push_back(window);
    std::vector<Rect> rects;
    std::vector<bool> visible;
    for (auto window : windows) {
        rects.push_back(platform::window_rect(window));
        // The main window counts as visible whatever its state, while a hidden docked window is
        // neither a member nor a snap target.
        visible.push_back(window == m_handle || platform::is_window_visible(window));
    }
    auto const members = docking_group(rects, visible, 0);
    for (std::size_t index = 0; index < windows.size(); ++index) {
        bool const member = std::find(members.begin(), members.end(), index) != members.end();
        if (member) {
            // Members are pushed in the same order as member_starts. In window_moved, members[i]
            // pairs with member_starts[i + 1], and entry 0 is the main window's rect.
            group.member_starts.push_back(rects[index]);
            if (index != 0) {
                group.members.push_back(windows[index]);
                platform::send_message(windows[index], msg::Activate, 1);
            }
        } else if (visible[index]) {
            // Visible windows outside the group become snap targets, and so do the screen edges
            // added below.
            group.targets.push_back(rects[index]);
        }
    }
    for (Rect edge : screen_edges(platform::screen_size()))
        group.targets.push_back(edge);
    m_drag = std::move(group);
    // The system moves the main window from here on, and window_moved follows each of its moves.
    platform::start_caption_move(m_handle);
}

void MainWindow::window_moved(platform::Point at)
{
    // Moving the main window below can report a move again; m_moving_group turns that nested call
    // away.
    if (!m_drag || m_moving_group)
        return;
    // For example, a drag that started at (100,50) and now stands at (130,50) wants (30,0).
    // snapped_offset may return (28,0) to meet an edge 2 px off.
    Point const wanted { at.x - m_drag->main_start.x, at.y - m_drag->main_start.y };
    Point const offset = snapped_offset(m_drag->member_starts, m_drag->targets, wanted);
    m_moving_group = true;
    // The main window is moved again only when snapping changed the offset; otherwise the system's
    // own placement stands.
    if (offset != wanted) {
        Rect const start = m_drag->member_starts.front();
        platform::move_window(m_handle, start.translated(offset.x, offset.y));
    }
    for (std::size_t index = 0; index < m_drag->members.size(); ++index)
        platform::move_window(m_drag->members[index], m_drag->member_starts[index + 1].translated(offset.x, offset.y));
    m_moving_group = false;
}

} // namespace velmora::mainwindow
