/*
 * Lookup, hit testing and relayout over one window's controls. Each scans the list in the order
 * the controls were appended, so the first match wins. relayout rewrites the positions of a
 * group's anchored controls for a new client size and must run again whenever that size changes.
 */
#include "player/skin/skin_control.h"

namespace velmora::skin {

// Bounds-checked, so a state outside the image list makes current_image give none rather than
// reading past the end.
SkinImage const* SkinControl::image(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= images.size())
        return nullptr;
    return &images[static_cast<std::size_t>(index)];
}

SkinControl& SkinControlList::append(std::unique_ptr<SkinControl> control)
{
    m_controls.push_back(std::move(control));
    // The reference stays valid while the list owns the control: elements are held by unique_ptr,
    // so vector growth moves only the pointers.
    return *m_controls.back();
}

SkinControl* SkinControlList::find(std::string_view name) const
{
    for (auto const& control : m_controls)
        if (control->name == name)
            return control.get();
    return nullptr;
}

SkinControl* SkinControlList::find(std::string_view name, std::string_view group) const
{
    for (auto const& control : m_controls)
        if (control->name == name && control->group == group)
            return control.get();
    return nullptr;
}

// Controls in the "Background" group never take a hit, and contains already excludes hidden
// controls.
SkinControl* SkinControlList::hit_test(int x, int y) const
{
    for (auto const& control : m_controls)
        if (control->group != "Background" && control->contains(x, y))
            return control.get();
    return nullptr;
}

void SkinControlList::relayout(std::string_view group, int client_width, int client_height)
{
    for (auto const& control : m_controls) {
        if (control->group != group)
            continue;
        // isvariable 1 anchors x to the right edge, 2 anchors y to the bottom, and 3 anchors both.
        // For example, anchor_x -20 in a 400-wide client gives xpos 380.
        if (control->isvariable == 1 || control->isvariable == 3)
            control->xpos = control->anchor_x + client_width;
        if (control->isvariable == 2 || control->isvariable == 3)
            control->ypos = control->anchor_y + client_height;
        if (auto const* image = control->current_image()) {
            // This runs after the anchor step, so a negative image size overrides the anchor:
            // img_width -30 in a 400-wide client places the control at x 370.
            if (image->img_width < 0)
                control->xpos = image->img_width + client_width;
            if (image->img_height < 0)
                control->ypos = image->img_height + client_height;
        }
    }
}

} // namespace velmora::skin
