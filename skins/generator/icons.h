#pragma once
// The skin's icons, drawn as paths on a 24-unit grid scaled into a box.

#include <QColor>
#include <QRectF>
#include <string>

class QPainter;

namespace velmora::skins {

// previous, play, pause, stop, next, open, playlist, equalizer, library, mini, tray, close,
// full, window, repeat-off, repeat-one, repeat-all, shuffle-off, shuffle-on, speaker,
// speaker-muted, note, add, remove, clear, logo. An unknown name draws nothing.
void draw_icon(QPainter&, std::string const& name, QRectF box, QColor);

} // namespace velmora::skins
