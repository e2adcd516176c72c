/*
 * Turns loaded DIBs into RGB32 images for drawing, keeps an optional double-density variant next
 * to the normal image, and counts live bitmaps. Drawing picks the image by pixel ratio.
 * MaskedSprite clips a rectangle to a bitmap and precomputes transparent copies at scales 1 and 2
 * with masked_copy, keeping the clip offset for hit tests.
 */
#include "platform/gui/bitmap.h"

#include <atomic>
#include <cstring>

namespace velmora::platform {
namespace {

std::atomic<int> bitmaps_alive { 0 };

} // namespace

QImage to_qimage(Dib const& dib)
{
    if (dib.is_null())
        return {};
    QImage image(dib.width(), dib.height(), QImage::Format_RGB32);
    auto pixels = dib.to_argb();
    // Rows are copied one at a time through scanLine from row-major ARGB values; width 3 starts
    // row y at index 3y and copies 12 bytes.
    for (int y = 0; y < dib.height(); ++y)
        std::memcpy(image.scanLine(y), pixels.data() + static_cast<std::size_t>(y) * dib.width(),
            static_cast<std::size_t>(dib.width()) * 4);
    return image;
}

// Only the converted image is kept: the file's pixels would double what a skin costs.
Bitmap::Bitmap(Dib normal, std::optional<Dib> double_density)
    : m_image(to_qimage(normal))
{
    // A 40×30 bitmap keeps only an 80×60 variant; any other size is dropped.
    if (double_density && double_density->width() == 2 * normal.width()
        && double_density->height() == 2 * normal.height())
        m_image_2x = to_qimage(*double_density);
    ++bitmaps_alive;
}

Bitmap::Bitmap(QImage normal)
    : m_image(std::move(normal).convertToFormat(QImage::Format_RGB32))
{
    ++bitmaps_alive;
}

Bitmap::~Bitmap()
{
    --bitmaps_alive;
}

int Bitmap::live_count()
{
    return bitmaps_alive.load();
}

ColorRef Bitmap::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return 0;
    return from_argb(reinterpret_cast<std::uint32_t const*>(m_image.constScanLine(y))[x]);
}

QImage const& Bitmap::image_for(qreal pixel_ratio) const
{
    return scale_for(pixel_ratio) == 2 ? m_image_2x : m_image;
}

int Bitmap::scale_for(qreal pixel_ratio) const
{
    // The variant is used only above ratio 1, and only when one was kept.
    return pixel_ratio > 1.0 && !m_image_2x.isNull() ? 2 : 1;
}

QImage masked_copy(QImage const& image, int scale, Rect source, ColorRef mask_color)
{
    // Source is scaled into image pixels: (10, 5) 20×8 at scale 2 becomes (20, 10) 40×16.
    QRect wanted(source.left * scale, source.top * scale, source.width() * scale, source.height() * scale);
    // Premultiplied ARGB, so a pixel set to 0 is fully transparent.
    QImage copy = image.copy(wanted).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::uint32_t mask = to_argb(mask_color);
    for (int y = 0; y < copy.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x)
            if (line[x] == mask)
                line[x] = 0;
    }
    return copy;
}

MaskedSprite::MaskedSprite(Bitmap const& bitmap, Rect source, ColorRef mask_color)
{
    // Clipped first; an empty intersection leaves both images null.
    Rect inside = source.intersected({ 0, 0, bitmap.width(), bitmap.height() });
    if (inside.is_empty())
        return;
    // A source left of -3 clipped to 0 gives offset x 3.
    m_offset = { inside.left - source.left, inside.top - source.top };
    m_image = masked_copy(bitmap.image(), 1, inside, mask_color);
    if (bitmap.has_double_density())
        m_image_2x = masked_copy(bitmap.image_2x(), 2, inside, mask_color);
}

QImage const& MaskedSprite::image_for(qreal pixel_ratio) const
{
    return pixel_ratio > 1.0 && !m_image_2x.isNull() ? m_image_2x : m_image;
}

bool MaskedSprite::is_masked(int x, int y) const
{
    // Moved back to kept-part coordinates; points outside the kept part count as not masked.
    x -= m_offset.x;
    y -= m_offset.y;
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return false;
    return qAlpha(m_image.pixel(x, y)) == 0;
}

} // namespace velmora::platform
