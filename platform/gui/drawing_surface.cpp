/*
 * Draws bitmap rectangles, sprites, images and fills through one QPainter, in logical pixels. Each
 * bitmap or image copy is clipped first. It then multiplies the logical source rectangle by the
 * picture's density to pick its image pixels, while the destination rectangle stays in logical
 * pixels. Fills and sprites are drawn unclipped.
 */
#include "platform/gui/drawing_surface.h"

#include <QPaintDevice>
#include <QPainter>

namespace velmora::platform {

// A painter with no device gives a pixel ratio of 1.
DrawingSurface::DrawingSurface(QPainter& painter)
    : m_painter(painter)
    , m_pixel_ratio(painter.device() ? painter.device()->devicePixelRatioF() : 1.0)
{ }

bool DrawingSurface::clip(Rect& source, Point& destination, int width, int height)
{
    Rect inside = source.intersected({ 0, 0, width, height });
    if (inside.is_empty())
        return false;
    // Example: source (-3, 2)-(10, 8) on a 5x5 bitmap becomes (0, 2)-(5, 5), and the destination
    // moves 3 right and 0 down.
    destination.x += inside.left - source.left;
    destination.y += inside.top - source.top;
    source = inside;
    return true;
}

void DrawingSurface::copy(Bitmap const& bitmap, Rect source, Point destination)
{
    if (!clip(source, destination, bitmap.width(), bitmap.height()))
        return;
    // When scale_for gives 2, source (4, 0)-(10, 6) reads the 12x12 image pixels starting at (8,
    // 0) and still fills a 6x6 logical area.
    int scale = bitmap.scale_for(m_pixel_ratio);
    m_painter.drawImage(QRectF(destination.x, destination.y, source.width(), source.height()),
        bitmap.image_for(m_pixel_ratio),
        QRectF(source.left * scale, source.top * scale, source.width() * scale, source.height() * scale));
}

void DrawingSurface::copy_masked(Bitmap const& bitmap, Rect source, Point destination, ColorRef mask_color)
{
    if (!clip(source, destination, bitmap.width(), bitmap.height()))
        return;
    int scale = bitmap.scale_for(m_pixel_ratio);
    // The whole returned image is drawn into the destination rectangle, with no source rectangle
    // of its own.
    QImage masked = masked_copy(bitmap.image_for(m_pixel_ratio), scale, source, mask_color);
    m_painter.drawImage(QRectF(destination.x, destination.y, source.width(), source.height()), masked);
}

void DrawingSurface::draw_sprite(MaskedSprite const& sprite, Point destination)
{
    m_painter.drawImage(
        QRectF(destination.x + sprite.offset().x, destination.y + sprite.offset().y, sprite.width(), sprite.height()),
        sprite.image_for(m_pixel_ratio));
}

void DrawingSurface::draw_image(QImage const& image, Rect source, Point destination)
{
    qreal ratio = image.devicePixelRatio();
    // The division truncates: a 201-pixel-wide image at ratio 2 is 100 logical pixels wide.
    int logical_width = static_cast<int>(image.width() / ratio);
    int logical_height = static_cast<int>(image.height() / ratio);
    if (!clip(source, destination, logical_width, logical_height))
        return;
    m_painter.drawImage(QRectF(destination.x, destination.y, source.width(), source.height()), image,
        QRectF(source.left * ratio, source.top * ratio, source.width() * ratio, source.height() * ratio));
}

void DrawingSurface::fill(Rect rect, ColorRef color)
{
    m_painter.fillRect(QRect(rect.left, rect.top, rect.width(), rect.height()), QColor::fromRgb(to_argb(color)));
}

} // namespace velmora::platform
