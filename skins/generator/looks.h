#pragma once
// How each look of the description is painted: window faces with their decoration, and each
// control in each of its states. Everything is painted in logical pixels; the caller scales.

#include "skins/generator/design.h"

#include <QImage>

class QPainter;

namespace velmora::skins {

struct Style {
    SkinInfoTexts const& info;
    Palette const& palette;
};

// The window's face at the given width: the card with its border and decoration, painted on
// a transparent canvas; nothing is painted outside the card. The card's fill is not
// antialiased; its border is, and the caller decides which edge pixels belong to the window.
void paint_face(QPainter&, WindowDesign const&, Style const&, int width);

// The control's look in a state, at its placed rectangle.
void paint_control(QPainter&, ControlDesign const&, QRect placed, int state, Style const&);

// True for looks drawn with their mask colour (their pixels outside the shape are magenta).
bool is_masked_look(ControlDesign const&);

} // namespace velmora::skins
