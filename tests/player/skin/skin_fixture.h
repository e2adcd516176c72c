#pragma once
// Small skins built in memory: bitmaps made of flat colour cells, controls over them, and a
// canvas to draw on whose pixels a test reads back.

#include "platform/gui/bitmap.h"
#include "platform/gui/drawing_surface.h"
#include "player/skin/skin_control.h"

#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>

namespace velmora::skin::fixture {

using platform::rgb;

// A bitmap of cells side by side, cell i filled with colours[i].
inline std::shared_ptr<platform::Bitmap const> cells(std::vector<ColorRef> const& colours, int cell_width, int height)
{
    auto dib = platform::Dib::create(cell_width * static_cast<int>(colours.size()), height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < dib.width(); ++x)
            dib.set_pixel(x, y, colours[static_cast<std::size_t>(x / cell_width)]);
    return std::make_shared<platform::Bitmap const>(std::move(dib));
}

// A control whose image i is cell i of the bitmap.
inline std::unique_ptr<SkinControl> control(char const* name, char const* group, Rect rect,
    std::shared_ptr<platform::Bitmap const> bitmap = nullptr, int image_count = 0, int cell_width = 0)
{
    auto made = std::make_unique<SkinControl>();
    made->name = name;
    made->group = group;
    made->move_to(rect.left, rect.top);
    made->width = rect.width();
    made->height = rect.height();
    for (int i = 0; i < image_count; ++i) {
        SkinImage image;
        image.bitmap = bitmap;
        image.x = i * cell_width;
        image.img_width = cell_width;
        image.img_height = rect.height();
        made->images.push_back(image);
    }
    return made;
}

class Canvas {
public:
    Canvas(int width, int height, ColorRef fill = rgb(1, 2, 3))
        : m_image(width, height, QImage::Format_RGB32)
    {
        m_image.fill(QColor::fromRgb(platform::to_argb(fill)));
        m_painter.begin(&m_image);
    }
    platform::DrawingSurface& surface() { return m_surface; }
    ColorRef at(int x, int y)
    {
        m_painter.end();
        ColorRef color = platform::from_argb(m_image.pixel(x, y));
        m_painter.begin(&m_image);
        return color;
    }

private:
    QImage m_image;
    QPainter m_painter;
    platform::DrawingSurface m_surface { m_painter };
};

} // namespace velmora::skin::fixture
