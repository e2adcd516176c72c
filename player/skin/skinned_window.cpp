/*
 * Owns a native window whose shape, painting and pointer handling come from a skin's control list.
 * load reads a window section into a fresh list, builds the face and ButtonSet, swaps them in, and
 * then calls reshape. reshape lays out the anchored groups, moves the window and sets its region.
 * handle_message routes pointer messages to an optional filter first, then to the ButtonSet, and
 * passes clicks and any unhandled message to the owner's callbacks. paint draws the face, buttons,
 * Status controls, slider tracks and thumbs, and finally an optional hook.
 */
#include "player/skin/skinned_window.h"

#include "common/messages.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"
#include "player/skin/window_sections.h"

namespace velmora::skin {

namespace msg = velmora::messages;

SkinnedWindow::SkinnedWindow(Options options)
    : m_options(std::move(options))
    , m_controls(std::make_unique<SkinControlList>())
    , m_buttons(std::make_unique<ButtonSet>(*m_controls, m_options.button_groups))
{
    // The message callback captures this, so the window must be destroyed before this object goes
    // away, as the destructor does.
    m_handle = platform::create_window({ m_options.class_name, m_options.caption, m_options.owner,
        [this](platform::WindowHandle window, unsigned message, platform::WParam wparam, platform::LParam lparam) {
            return handle_message(window, message, wparam, lparam);
        },
        true });
    platform::set_tool_window(m_handle, m_options.tool_window);
}

SkinnedWindow::~SkinnedWindow()
{
    platform::destroy_window(m_handle);
}

std::expected<void, std::string> SkinnedWindow::load(SkinDescription const& description,
    std::string_view window_section, SkinSectionLoader& loader, std::optional<int> width)
{
    auto file = description.find_section_file(window_section);
    if (!file)
        return std::unexpected("the skin names no file for " + std::string(window_section));
    // The new controls are read into their own list, so a failed load leaves the current list and
    // face untouched.
    auto list = std::make_unique<SkinControlList>();
    if (auto loaded = loader.load_sections(*file, *list, sections_of(window_section)); !loaded)
        return loaded;
    // This must run before the face is built and before reshape lays the controls out.
    if (m_options.anchor_negative_x)
        anchor_negative_x(*list);
    WindowFace face = WindowFace::from(*list, width);
    if (!face.is_set() || face.region().is_empty())
        return std::unexpected("the window " + std::string(window_section) + " has no background to draw");
    // The new list goes in whole: painting never sees a half-read one.
    m_buttons = std::make_unique<ButtonSet>(*list, m_options.button_groups);
    m_controls = std::move(list);
    m_face = std::move(face);
    // The window keeps its current top-left corner and takes the new size and shape.
    reshape(platform::window_rect(m_handle).top_left());
    return {};
}

void SkinnedWindow::anchor_negative_x(SkinControlList& list) const
{
    for (auto const& control : list) {
        bool const placed_by_window
            = control->group == "Controls" || control->group == "Status" || control->group == "Slider";
        // Hidden controls and controls already anchored in x keep their settings; only a negative
        // xpos in Controls, Status or Slider is turned into an x anchor.
        if (!placed_by_window || control->xpos >= 0 || control->is_hidden() || control->isvariable & 1)
            continue;
        control->isvariable |= 1;
        control->anchor_x = control->xpos;
    }
}

bool SkinnedWindow::set_width(int width)
{
    // A face that is not stretched has a single width, so the call is refused. A face that cannot
    // be built for the width also leaves the old one in place.
    if (!m_face.stretched())
        return false;
    platform::Point const top_left = platform::window_rect(m_handle).top_left();
    WindowFace face = WindowFace::from(*m_controls, width);
    if (!face.is_set() || face.region().is_empty())
        return false;
    m_face = std::move(face);
    reshape(top_left);
    return true;
}

void SkinnedWindow::reshape(platform::Point top_left)
{
    platform::Size size = m_face.size();
    // Unlike the off-screen renderer, this relayout also moves the InfoText group.
    for (std::string_view group : { "Controls", "Status", "Slider", "Menu", "InfoText" })
        m_controls->relayout(group, size.width, size.height);
    platform::move_window(m_handle, Rect::from_size(top_left.x, top_left.y, size.width, size.height));
    platform::set_window_region(m_handle, m_face.region(), true);
}

void SkinnedWindow::move_to(platform::Point top_left)
{
    platform::Size size = m_face.size();
    platform::move_window(m_handle, Rect::from_size(top_left.x, top_left.y, size.width, size.height));
}

void SkinnedWindow::show(bool visible)
{
    platform::set_window_visible(m_handle, visible);
}

void SkinnedWindow::paint(platform::DrawingSurface& surface)
{
    m_face.paint(surface);
    m_buttons->paint(surface);
    for (auto const& control : *m_controls)
        if (control->group == "Status")
            draw_control(surface, *control, control->state);
    for (auto const& control : *m_controls)
        if (control->group == "Slider" && !control->name.ends_with("THUMB"))
            draw_control(surface, *control, control->state);
    for (auto const& control : *m_controls)
        if (control->group == "Slider" && control->name.ends_with("THUMB"))
            draw_control_sprite(surface, *control);
    if (m_paint_hook)
        m_paint_hook(surface);
}

platform::LResult SkinnedWindow::handle_message(
    platform::WindowHandle window, unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    // The point is decoded for every message but is only meaningful for the pointer messages.
    platform::Point at = platform::point_from_lparam(lparam);
    bool const pointer = message == msg::MouseMove || message == msg::MouseLeave || message == msg::LeftButtonDown
        || message == msg::LeftButtonUp;
    // The filter may consume a pointer message entirely; the ButtonSet and callbacks then never
    // see it.
    if (pointer && m_pointer_filter && m_pointer_filter(message, at, wparam))
        return 0;
    switch (message) {
    case msg::Paint:
        // For Paint, wparam carries a pointer to the drawing surface; without one nothing is
        // drawn.
        if (wparam)
            paint(*reinterpret_cast<platform::DrawingSurface*>(wparam));
        return 0;
    case msg::MouseMove: {
        platform::WindowSurface surface(window);
        m_buttons->pointer_move(surface, at.x, at.y);
        return 0;
    }
    case msg::MouseLeave: {
        platform::WindowSurface surface(window);
        // The point (−1, −1) lies on no control, so any hover state is cleared.
        m_buttons->pointer_move(surface, -1, -1);
        return 0;
    }
    case msg::LeftButtonDown: {
        platform::WindowSurface surface(window);
        if (m_buttons->press(surface, at.x, at.y))
            return 0;
        SkinControl* hit = m_controls->hit_test(at.x, at.y);
        // A press on nothing, or on a control named MOVE, starts dragging the window by its
        // caption.
        if (!hit || hit->name == "MOVE")
            platform::start_caption_move(window);
        // Breaking out here, rather than returning, passes the press on to m_on_message as well.
        break;
    }
    case msg::LeftButtonUp: {
        SkinControl* clicked = nullptr;
        {
            platform::WindowSurface surface(window);
            clicked = m_buttons->release(surface, at.x, at.y);
        }
        // The handler may close or reload this window: nothing of it is touched afterwards.
        if (clicked && m_on_click)
            m_on_click(*clicked);
        return 0;
    }
    default:
        break;
    }
    // Unhandled messages, and a left press that no button took, go to m_on_message when it is set;
    // otherwise the result is 0.
    return m_on_message ? m_on_message(window, message, wparam, lparam) : 0;
}

} // namespace velmora::skin
