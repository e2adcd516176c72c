#pragma once
// How each look of the description is painted: window faces with their decoration, and each
// control in each of its states. Everything is painted in logical pixels; the caller scales.

#include "skins/generator/design.h"

#include <QImage>
#include <QPainterPath>

class QPainter;

namespace velmora::skins {

struct Style {
    SkinInfoTexts const& info;
    Palette const& palette;
};

// The window's face at its design width: the card with its border and decoration, magenta
// outside the card. The card's outline is not antialiased; the caller keeps every pixel outside
// card_outline pure magenta, so that the window's shape has no fringe of blended pink.
void paint_face(QPainter&, WindowDesign const&, Style const&);
QPainterPath card_outline(WindowDesign const&);

// The control's look in a state, at its placed rectangle.
void paint_control(QPainter&, ControlDesign const&, QRect placed, int state, Style const&);

// True for looks drawn with their mask colour (their pixels outside the shape are magenta).
bool is_masked_look(ControlDesign const&);

} // namespace velmora::skins
