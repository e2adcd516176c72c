// The main window under the pointer: hover and press looks, the click dispatcher, the two
// sliders, the time display's switch, and dragging the window with its docked panels.

#include "common/messages.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"
#include "player/controller/player_controller.h"
#include "player/mainwindow/main_window.h"

#include <algorithm>
#include <unordered_map>

namespace velmora::mainwindow {

namespace msg = velmora::messages;

namespace {

// The command each push button and indicator issues.
std::optional<unsigned> command_of(std::string_view name, int repeat_mode)
{
    static std::unordered_map<std::string_view, unsigned> const commands {
        { "PLAY", msg::CommandPlay },
        { "PAUSE", msg::CommandPause },
        { "STOP", msg::CommandStop },
        { "NEXT", msg::CommandNext },
        { "PREV", msg::CommandPrevious },
        { "OPEN", msg::CommandAddFiles },
        { "PLAYLIST", msg::CommandTogglePlayList },
        { "EQUALIZER", msg::CommandToggleEqualizer },
        { "MLIBRARY", msg::CommandToggleLibrary },
        { "MAIN_SYS_EXIT", msg::CommandExit },
        { "MAIN_SYS_HIDE", msg::CommandMinimize },
        { "MAIN_SYS_MINI", msg::CommandMiniMode },
        { "SHUFFLE", msg::CommandShuffle },
        { "VOL_MUTE", msg::CommandMute },
    };
    // Repeat advances 0 -> 1 -> 2 -> 0 and issues the command of the new mode.
    if (name == "REPEAT")
        return msg::CommandRepeatOff + static_cast<unsigned>((std::clamp(repeat_mode, 0, 2) + 1) % 3);
    if (auto found = commands.find(name); found != commands.end())
        return found->second;
    return std::nullopt;
}

bool is_menu_button(SkinControl const& control)
{
    return control.group == "Menu" && control.name.starts_with("MENU_");
}

constexpr int thumb_normal = 0;
constexpr int thumb_hovered = 1;
constexpr int thumb_dragged = 2;

} // namespace

void MainWindow::pointer_move(int x, int y, platform::WParam buttons)
{
    if (!(buttons & platform::MouseLeftButton))
        m_drag.reset();
    if (!m_skinned)
        return;
    ensure_controls();
    {
        platform::WindowSurface surface(m_handle);
        m_buttons->pointer_move(surface, x, y);
    }
    if (m_held != Slider::None) {
        drag_slider(x, y);
        return;
    }
    if (auto* thumb = find("PLAYBAR_THUMB"); thumb && !thumb->is_hidden()) {
        int const wanted = thumb->contains(x, y) ? thumb_hovered : thumb_normal;
        if (thumb->state != wanted) {
            thumb->set_state(wanted);
            platform::WindowSurface surface(m_handle);
            skin::draw_control_masked(surface, *thumb, wanted);
        }
    }
}

void MainWindow::left_press(int x, int y)
{
    if (!m_skinned) {
        start_window_drag();
        return;
    }
    ensure_controls();
    read_sections({ "//Menu", "//InfoText", "//Time" });
    SkinControl* hit = m_controls->hit_test(x, y);
    if (hit && is_menu_button(*hit))
        return; // the menus arrive with their own part of the player
    int const width = platform::client_size(m_handle).width;
    if (m_time.is_set() && m_time.contains(x, y, width)) {
        m_parts.settings->time_display = !m_parts.settings->time_display;
        draw_time();
        return;
    }
    for (auto slider : { Slider::Seek, Slider::Volume }) {
        if (track_of(slider).hit_value(x, y) != 0) {
            hold_slider(slider, x, y);
            return;
        }
    }
    {
        platform::WindowSurface surface(m_handle);
        if (m_buttons->press(surface, x, y))
            return;
    }
    if (hit) {
        click(*hit);
        return;
    }
    start_window_drag();
}

void MainWindow::left_release(int x, int y)
{
    if (m_buttons->pressed()) {
        SkinControl* clicked = nullptr;
        {
            platform::WindowSurface surface(m_handle);
            clicked = m_buttons->release(surface, x, y);
        }
        if (clicked)
            click(*clicked);
    }
    Slider const held = std::exchange(m_held, Slider::None);
    if (held == Slider::None)
        return;
    auto& track = track_of(held);
    int const value = track.horizontal() ? track.value_at(x, m_held_point.y) : track.value_at(m_held_point.x, y);
    auto* thumb = thumb_of(held);
    if (thumb)
        thumb->set_state(thumb_normal);
    if (held == Slider::Seek) {
        platform::kill_timer(m_handle, msg::TimerSpectrum);
        if (m_controller)
            m_controller->seek_to(value * 1000);
        if (thumb)
            place_thumb(track, *thumb, value - 1);
        platform::set_timer(m_handle, msg::TimerSpectrum, 100);
    } else {
        if (thumb)
            place_thumb(track, *thumb, value - 1);
        if (m_controller)
            m_controller->set_volume(std::min(value, settings::Settings::max_volume));
    }
    redraw_slider(held);
}

// The press or release landed on a control: its action.
void MainWindow::click(SkinControl& control)
{
    if (is_menu_button(control))
        return;
    if (auto command = command_of(control.name, m_parts.settings->repeat))
        forward_command(*command);
}

void MainWindow::hold_slider(Slider slider, int x, int y)
{
    m_held = slider;
    m_held_point = { x, y };
    drag_slider(x, y);
}

// Only the coordinate along the slider's axis follows the pointer.
void MainWindow::drag_slider(int x, int y)
{
    auto& track = track_of(m_held);
    auto* thumb = thumb_of(m_held);
    if (!thumb || !track.is_set())
        return;
    int const value = track.horizontal() ? track.value_at(x, m_held_point.y) : track.value_at(m_held_point.x, y);
    thumb->set_state(thumb_dragged);
    place_thumb(track, *thumb, value - 1);
    if (m_held == Slider::Volume && m_controller && !m_parts.settings->mute)
        m_controller->set_volume(std::min(value, settings::Settings::max_volume));
    redraw_slider(m_held);
}

void MainWindow::place_thumb(skin::SliderTrack const& track, SkinControl& thumb, int index)
{
    if (!track.is_set())
        return;
    Rect const place = track.thumb_rect_for(std::clamp(index, 0, track.cell_count() - 1));
    thumb.move_to(place.left, place.top);
}

void MainWindow::redraw_slider(Slider slider)
{
    auto* back = back_of(slider);
    auto* thumb = thumb_of(slider);
    if (!back)
        return;
    platform::WindowSurface surface(m_handle);
    skin::draw_control(surface, *back, back->state);
    if (thumb && !thumb->is_hidden())
        skin::draw_control_masked(surface, *thumb, thumb->state);
}

// A press on no control moves the window like its caption, taking the docked windows along.
void MainWindow::start_window_drag()
{
    DragGroup group;
    Rect const main_rect = platform::window_rect(m_handle);
    group.main_start = main_rect.top_left();
    std::vector<platform::WindowHandle> windows { m_handle };
    if (m_dock_windows)
        for (auto window : m_dock_windows())
            if (window != m_handle)
                windows.push_back(window);
    std::vector<Rect> rects;
    std::vector<bool> visible;
    for (auto window : windows) {
        rects.push_back(platform::window_rect(window));
        visible.push_back(window == m_handle || platform::is_window_visible(window));
    }
    auto const members = docking_group(rects, visible, 0);
    for (std::size_t index = 0; index < windows.size(); ++index) {
        bool const member = std::find(members.begin(), members.end(), index) != members.end();
        if (member) {
            group.member_starts.push_back(rects[index]);
            if (index != 0) {
                group.members.push_back(windows[index]);
                platform::send_message(windows[index], msg::Activate, 1);
            }
        } else if (visible[index]) {
            group.targets.push_back(rects[index]);
        }
    }
    for (Rect edge : screen_edges(platform::screen_size()))
        group.targets.push_back(edge);
    m_drag = std::move(group);
    platform::start_caption_move(m_handle);
}

void MainWindow::window_moved(platform::Point at)
{
    if (!m_drag || m_moving_group)
        return;
    Point const wanted { at.x - m_drag->main_start.x, at.y - m_drag->main_start.y };
    Point const offset = snapped_offset(m_drag->member_starts, m_drag->targets, wanted);
    m_moving_group = true;
    if (offset != wanted) {
        Rect const start = m_drag->member_starts.front();
        platform::move_window(m_handle, start.translated(offset.x, offset.y));
    }
    for (std::size_t index = 0; index < m_drag->members.size(); ++index)
        platform::move_window(m_drag->members[index], m_drag->member_starts[index + 1].translated(offset.x, offset.y));
    m_moving_group = false;
}

} // namespace velmora::mainwindow
