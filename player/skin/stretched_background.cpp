/*
 * Renders a stretchable window background at a requested size from its control's three images. The
 * left cap goes at 0 and middle tiles follow from the cap's end; the right cap is drawn last,
 * flush with the right edge, over any tile it overlaps.
 */
#include "player/skin/stretched_background.h"

#include "platform/gui/drawing_surface.h"

#include <QPainter>

namespace velmora::skin {

platform::Size StretchedBackground::minimum_size() const
{
    return m_control ? platform::Size { m_control->width, m_control->height } : platform::Size {};
}

QImage StretchedBackground::render(int width, int height, qreal pixel_ratio) const
{
    if (!m_control || width <= 0 || height <= 0)
        return {};
    QImage face(static_cast<int>(width * pixel_ratio), static_cast<int>(height * pixel_ratio), QImage::Format_RGB32);
    face.setDevicePixelRatio(pixel_ratio);
    // Black shows wherever a cap or tile image is missing.
    face.fill(Qt::black);
    QPainter painter(&face);
    platform::DrawingSurface surface(painter);
    auto draw = [&](SkinImage const* image, int x) {
        if (image && image->bitmap)
            surface.copy(*image->bitmap, image->source(), { x, 0 });
    };
    auto const* left = m_control->image(0);
    auto const* middle = m_control->image(1);
    auto const* right = m_control->image(2);
    draw(left, 0);
    // A tile without width would never advance; such a skin gets no middle.
    if (middle && middle->img_width > 0)
        for (int x = left ? left->img_width : 0; x <= width; x += middle->img_width)
            draw(middle, x);
    if (right)
        draw(right, width - right->img_width);
    return face;
}

std::shared_ptr<platform::Bitmap const> StretchedBackground::render_bitmap(int width, int height) const
{
    QImage face = render(width, height);
    if (face.isNull())
        return nullptr;
    return std::make_shared<platform::Bitmap const>(std::move(face));
}

} // namespace velmora::skin
