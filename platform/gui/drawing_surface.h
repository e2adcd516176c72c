#pragma once
// A drawing surface: what a skinned window draws on (its paint surface, or a surface obtained
// for one update and released at once) and what off-screen renderings draw on. Coordinates
// are the window's logical pixels; a surface with a pixel ratio of 2 draws bitmaps from their
// double-density variants when they have one.
//
// The primitives copy rectangles of bitmaps. A source rectangle reaching past its bitmap
// copies only the part that lies inside it.

#include "platform/gui/bitmap.h"
#include "platform/gui/color.h"
#include "platform/gui/geometry.h"

class QPainter;

namespace velmora::platform {

class DrawingSurface {
public:
    explicit DrawingSurface(QPainter&);

    QPainter& painter() { return m_painter; }
    qreal pixel_ratio() const { return m_pixel_ratio; }

    // Opaque copy of a bitmap's source rectangle with its top-left at destination.
    void copy(Bitmap const&, Rect source, Point destination);
    // The same with every pixel of the mask colour left out (the mask is built for this draw).
    void copy_masked(Bitmap const&, Rect source, Point destination, ColorRef mask_color);
    // A precomputed transparent sprite with its top-left at destination.
    void draw_sprite(MaskedSprite const&, Point destination);
    // An image made for this surface's pixel ratio (a text strip, a rendered background); the
    // source rectangle is in logical pixels.
    void draw_image(QImage const&, Rect source, Point destination);
    void fill(Rect, ColorRef);

private:
    // Clips source to the bitmap and moves destination by what was cut at the left and top.
    static bool clip(Rect& source, Point& destination, int width, int height);

    QPainter& m_painter;
    qreal m_pixel_ratio { 1.0 };
};

} // namespace velmora::platform
