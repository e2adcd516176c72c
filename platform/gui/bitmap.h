#pragma once
// A bitmap ready to draw: the 32-bit drawing copy of a DIB as loaded (and perhaps
// recoloured). A bitmap may carry a double-density variant (a file "name@2x.bmp" beside
// "name.bmp"): coordinates stay those of the normal bitmap, and surfaces with a pixel ratio
// above 1 draw from the variant so the face stays crisp. Shapes and masks always come from
// the normal bitmap.

#include "platform/gui/dib.h"
#include "platform/gui/geometry.h"

#include <QImage>
#include <optional>

namespace velmora::platform {

class Bitmap {
public:
    // The variant must be exactly twice the size of the normal bitmap; otherwise it is dropped.
    explicit Bitmap(Dib normal, std::optional<Dib> double_density = std::nullopt);
    explicit Bitmap(QImage normal); // drawn in memory (stretched backgrounds, text strips)

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    QImage const& image() const { return m_image; }
    bool has_double_density() const { return !m_image_2x.isNull(); }
    QImage const& image_2x() const { return m_image_2x; }

    // The colour of a pixel of the normal bitmap (black outside).
    ColorRef pixel(int x, int y) const;

    // The image to draw on a surface of the given pixel ratio, and its scale (1 or 2).
    QImage const& image_for(qreal pixel_ratio) const;
    int scale_for(qreal pixel_ratio) const;

    // Number of bitmaps alive in the process: shared bitmaps are made and freed once.
    static int live_count();

    Bitmap(Bitmap const&) = delete;
    Bitmap& operator=(Bitmap const&) = delete;
    ~Bitmap();

private:
    QImage m_image;
    QImage m_image_2x;
};

QImage to_qimage(Dib const&);

// A precomputed transparent copy of a rectangle of a bitmap: pixels of the mask colour are
// cleared, the rest are opaque. Drawing it equals AND with the mask and OR with the colours.
class MaskedSprite {
public:
    // Only the part of source inside the bitmap is kept: the rest has no pixels to show.
    MaskedSprite(Bitmap const&, Rect source, ColorRef mask_color);

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    // Where the kept part lies from the top-left corner of the rectangle asked for.
    Point offset() const { return m_offset; }
    QImage const& image_for(qreal pixel_ratio) const;
    // The mask, in the coordinates of the rectangle asked for: true where the source had the
    // mask colour.
    bool is_masked(int x, int y) const;

private:
    Point m_offset;
    QImage m_image;
    QImage m_image_2x;
};

// The rectangle of a bitmap with the mask-colour pixels made transparent, at the given scale
// (source is in normal-bitmap coordinates).
QImage masked_copy(QImage const& image, int scale, Rect source, ColorRef mask_color);

} // namespace velmora::platform
