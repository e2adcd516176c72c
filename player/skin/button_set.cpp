/*
 * Draws the push buttons among a window's skin controls, meaning those whose group is in the given
 * list, and tracks a single pressed mark for them. press sets the mark, pointer_move shows the
 * pressed rather than the hovered look while it is set, and release or cancel clears it. The set
 * keeps a reference to the control list, so the list must outlive it.
 */
#include "player/skin/button_set.h"

#include <algorithm>

namespace velmora::skin {

namespace {

constexpr int image_hovered = 1;
constexpr int image_pressed = 2;
constexpr int image_released = 3;

} // namespace

ButtonSet::ButtonSet(SkinControlList const& list, std::vector<std::string> groups)
    : m_list(list)
    , m_groups(std::move(groups))
{ }

bool ButtonSet::is_button(SkinControl const& control) const
{
    return std::ranges::find(m_groups, control.group) != m_groups.end();
}

void ButtonSet::paint(DrawingSurface& surface) const
{
    // Each button is drawn with the image at its current state.
    for (auto const& control : m_list)
        if (is_button(*control))
            draw_control(surface, *control, control->state);
}

void ButtonSet::redraw(DrawingSurface& surface, int x, int y, int under_pointer_image) const
{
    for (auto const& control : m_list) {
        if (!is_button(*control))
            continue;
        // Every button containing the point takes the pointer image; all the others go back to
        // their state.
        draw_control(surface, *control, control->contains(x, y) ? under_pointer_image : control->state);
    }
}

void ButtonSet::pointer_move(DrawingSurface& surface, int x, int y) const
{
    redraw(surface, x, y, m_pressed ? image_pressed : image_hovered);
}

bool ButtonSet::press(DrawingSurface& surface, int x, int y)
{
    // The mark is set only when a button holds the point; a press on any other control returns
    // false.
    bool on_button = std::ranges::any_of(
        m_list, [&](auto const& control) { return is_button(*control) && control->contains(x, y); });
    if (!on_button)
        return false;
    m_pressed = true;
    redraw(surface, x, y, image_pressed);
    return true;
}

SkinControl* ButtonSet::release(DrawingSurface& surface, int x, int y)
{
    if (!m_pressed)
        return nullptr;
    // The hit test covers the whole control list, so the returned control need not be a button.
    SkinControl* target = m_list.hit_test(x, y);
    redraw(surface, x, y, image_released);
    m_pressed = false;
    return target;
}

} // namespace velmora::skin
