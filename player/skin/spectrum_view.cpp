/*
 * Composes a bar spectrum frame in an offscreen image and copies it to the window. setup copies
 * the control's geometry, keeps the picture's bitmap, builds the frame with a painter and drawing
 * surface held open on it, and puts the background in. draw_frame and clear recompose over that
 * background and then call paint, the only method that touches the window surface.
 */
#include "player/skin/spectrum_view.h"

#include <algorithm>
#include <cmath>

namespace velmora::skin {

SpectrumView::~SpectrumView()
{
    reset();
}

void SpectrumView::reset()
{
    // Released in this order because the surface draws through the painter and the painter paints
    // on the frame. Dropping the picture makes the view not present.
    m_surface.reset();
    m_painter.reset();
    m_frame = {};
    m_picture.reset();
    m_bars.setup(0);
}

void SpectrumView::setup(SkinControlList const& list, qreal pixel_ratio, Anchor anchor)
{
    // Reset first, so every early return leaves the view not present.
    reset();
    SkinControl const* control = list.find("SPECTRUM", "Vis");
    SkinImage const* picture = control ? control->image(1) : nullptr;
    if (!picture || !picture->bitmap)
        return;
    // The frame shows what the picture holds: an area reaching past its bitmap is cut there.
    m_width = std::min(control->width, picture->bitmap->width());
    m_height = std::min(control->height, picture->bitmap->height());
    if (m_width <= 0 || m_height <= 0)
        return;
    m_anchor = anchor;
    m_x = control->xpos;
    m_y = control->ypos;
    m_bar_width = control->thumbwidth;
    m_gap = control->distance;
    // Without a start offset in the skin, the first bar starts at image 1's own width.
    m_first_bar_x = control->startoffset == offset_not_given ? picture->img_width : control->startoffset;
    m_lit_x = picture->x;
    m_picture = picture->bitmap;
    m_bars.setup(control->widthcount);

    qreal const ratio = pixel_ratio > 0 ? pixel_ratio : 1.0;
    // The frame holds device pixels rounded up: an area 75 wide at ratio 1.5 gets 113.
    m_frame = QImage(static_cast<int>(std::ceil(m_width * ratio)), static_cast<int>(std::ceil(m_height * ratio)),
        QImage::Format_RGB32);
    m_frame.setDevicePixelRatio(ratio);
    m_painter.emplace(&m_frame);
    m_surface.emplace(*m_painter);
    compose_background();
}

Rect SpectrumView::area(int client_width) const
{
    if (!present())
        return {};
    // Only a negative x is anchored: x -80 in a client 300 wide starts at 220; a positive x counts
    // from the left even for Right.
    int const x = m_anchor == Anchor::Right && m_x < 0 ? m_x + client_width : m_x;
    return Rect::from_size(x, m_y, m_width, m_height);
}

int SpectrumView::bars_drawn() const
{
    return m_bars.count() < 2 ? 0 : std::min(m_bars.count(), spectrum_bars_worked_out);
}

void SpectrumView::compose_background()
{
    m_surface->copy(*m_picture, Rect::from_size(0, 0, m_width, m_height), { 0, 0 });
}

void SpectrumView::draw_frame(platform::DrawingSurface& window, SpectrumValues values, int client_width)
{
    if (!present())
        return;
    m_bars.heights(values, m_height, m_heights);
    compose_background();
    int const bars = bars_drawn();
    for (int bar = 0; bar < bars; ++bar) {
        int const height = m_heights[static_cast<std::size_t>(bar)];
        // Bars sit at fixed steps: with a first x of 2, bars 3 wide and a gap of 1, bar 5 starts
        // at 22. Zero heights and bars wholly outside the area are skipped.
        int const x = m_first_bar_x + bar * (m_bar_width + m_gap);
        if (height <= 0 || x >= m_width || x + m_bar_width <= 0)
            continue;
        // The bar grows from the bottom.
        m_surface->copy(*m_picture, Rect::from_size(x + m_lit_x, 0, m_bar_width, height), { x, m_height - height });
    }
    paint(window, client_width);
}

void SpectrumView::clear(platform::DrawingSurface& window, int client_width)
{
    if (!present())
        return;
    std::ranges::fill(m_heights, 0);
    compose_background();
    paint(window, client_width);
}

void SpectrumView::paint(platform::DrawingSurface& window, int client_width) const
{
    if (!present())
        return;
    Rect const where = area(client_width);
    window.draw_image(m_frame, Rect::from_size(0, 0, m_width, m_height), where.top_left());
}

} // namespace velmora::skin
