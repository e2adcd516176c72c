#pragma once
// The push buttons of a skinned window (its "Controls", and "Menu" in the main window) and
// the one pressed mark they share. Image 0 is the normal look, 1 hovered, 2 pressed and 3 the
// look right after a click; a button without a fourth image keeps its last picture until the
// pointer moves again.

#include "player/skin/skin_drawing.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace velmora::skin {

class ButtonSet {
public:
    ButtonSet(SkinControlList const&, std::vector<std::string> groups);
    ButtonSet(SkinControlList const& list, std::initializer_list<std::string_view> groups)
        : ButtonSet(list, std::vector<std::string>(groups.begin(), groups.end()))
    { }

    bool is_button(SkinControl const&) const;
    bool pressed() const { return m_pressed; }

    // Every button with the image at its state.
    void paint(DrawingSurface&) const;
    // Every button again: the one under the pointer hovered (or pressed while the mark is
    // set), the others at their state.
    void pointer_move(DrawingSurface&, int x, int y) const;
    // On a button: draws it pressed, sets the mark and returns true. Otherwise false, and the
    // press belongs to the window's other handlers.
    bool press(DrawingSurface&, int x, int y);
    // With the mark set: returns the control whose action runs (the first non-background
    // control holding the release point, none outside every control), redraws the buttons
    // with image 3 for the one under the pointer, and clears the mark. Without the mark, none.
    SkinControl* release(DrawingSurface&, int x, int y);
    // Forgets the mark without acting (the pointer left the window while pressed).
    void cancel() { m_pressed = false; }

private:
    void redraw(DrawingSurface&, int x, int y, int under_pointer_image) const;

    SkinControlList const& m_list;
    std::vector<std::string> m_groups;
    bool m_pressed { false };
};

} // namespace velmora::skin
