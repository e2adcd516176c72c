/*
 * Renders one line of text into an image strip and copies windows of that strip onto a drawing
 * surface. set_font and set_background must come before set_text, since render measures with
 * m_font and draws on a copy of m_background_strip. tick moves m_offset and m_elapsed on; paint
 * redraws the same window without moving it. start and stop turn the owner's ticks on and off
 * through m_ticker, and make_font turns the settings' height rule into a pixel size.
 */
#include "player/skin/marquee_text.h"

#include "common/codepage.h"
#include "platform/gui/code_page_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace velmora::skin {
namespace {

using platform::to_qstring;

constexpr int default_font_height = 12;

} // namespace

QFont make_font(std::string_view face, int height, int weight)
{
    QFont font(to_qstring(face));
    // A weight of 0 or below keeps the font's default weight; any other weight is held to 1..1000.
    if (weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    // A negative height is the pixel size itself: -14 gives 14 px.
    if (height < 0) {
        font.setPixelSize(-height);
    } else {
        // A cell height: scale the em so that ascent plus descent fill it.
        int cell = height == 0 ? default_font_height : height;
        // The ratio of cell to em is measured on a 100 px copy. If ascent plus descent there is
        // 115, a cell of 12 gives 12 / 1.15 = 10.43, so 10 px. A zero ratio counts as 1, and the
        // size is never below 1.
        QFont probe = font;
        probe.setPixelSize(100);
        QFontMetricsF metrics(probe);
        double cell_per_em = (metrics.ascent() + metrics.descent()) / 100.0;
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(cell / (cell_per_em > 0 ? cell_per_em : 1.0)))));
    }
    return font;
}

void MarqueeText::set_font(common::ProfileFile const& settings, std::string_view section)
{
    set_font(make_font(settings.read_string(section, "font"), settings.read_int(section, "height", 0),
                 settings.read_int(section, "weight", 0)),
        static_cast<platform::ColorRef>(settings.read_int(section, "normal", 0)));
}

void MarqueeText::set_font(QFont font, platform::ColorRef color)
{
    m_font = std::move(font);
    m_color = color;
}

void MarqueeText::set_background(platform::Bitmap const* source, Rect area, int strip_width, qreal pixel_ratio)
{
    m_area = area;
    if (!source || source->width() <= 0 || strip_width <= 0) {
        m_background_strip = {};
        m_text_strip = {};
        return;
    }
    int width = source->width();
    int height = source->height();
    // The left half of the image starts the strip and the right half ends it, and column `half`
    // fills the gap between them. With a 9-wide image, columns 0..3 come first, column 4 is
    // stretched, and columns 5..8 go at strip_width - 4.
    int half = width / 2;
    m_background_strip = QImage(
        static_cast<int>(strip_width * pixel_ratio), static_cast<int>(height * pixel_ratio), QImage::Format_RGB32);
    m_background_strip.setDevicePixelRatio(pixel_ratio);
    // Whatever the copies do not cover stays black.
    m_background_strip.fill(Qt::black);
    {
        QPainter painter(&m_background_strip);
        platform::DrawingSurface surface(painter);
        surface.copy(*source, { 0, 0, half, height }, { 0, 0 });
        if (strip_width - 2 * half > 0) {
            int scale = source->scale_for(pixel_ratio);
            // The source rectangle is in the scaled image's pixels, so both x and the one-column
            // width are multiplied by scale.
            painter.drawImage(QRectF(half, 0, strip_width - 2 * half, height), source->image_for(pixel_ratio),
                QRectF(half * scale, 0, scale, height * scale));
        }
        surface.copy(*source, { width - half, 0, width, height }, { strip_width - half, 0 });
    }
    m_text_strip = m_background_strip.copy();
}

void MarqueeText::set_text(std::string_view text, int start_ms, int end_ms)
{
    render(text, start_ms, end_ms, std::nullopt);
}

void MarqueeText::set_text_centred(std::string_view text, int start_ms, int end_ms, int height)
{
    render(text, start_ms, end_ms, height);
}

void MarqueeText::render(std::string_view text, int start_ms, int end_ms, std::optional<int> centred_height)
{
    // The stored text is cut to at most text_capacity - 1 = 519 bytes.
    m_text = std::string(text.substr(0, common::cut_length(text, text_capacity - 1)));
    m_start = start_ms;
    m_end = end_ms;
    // A start and an end both of 0 mean untimed text.
    m_timed = start_ms != 0 || end_ms != 0;
    m_elapsed = 0;
    m_offset = 0;

    QString shown = to_qstring(m_text);
    QFontMetricsF metrics(m_font);
    m_text_width = static_cast<int>(std::ceil(metrics.horizontalAdvance(shown)));
    m_text_height = static_cast<int>(std::ceil(metrics.height()));
    int y = centred_height ? (*centred_height - m_text_height) / 2 : 0;
    if (!m_background_strip.isNull()) {
        m_text_strip = m_background_strip.copy();
        QPainter painter(&m_text_strip);
        painter.setFont(m_font);
        painter.setPen(QColor::fromRgb(platform::to_argb(m_color)));
        painter.drawText(QPointF(0, y + metrics.ascent()), shown);
        // The second copy sits at text_width + gap, the offset at which tick wraps back to 0, so
        // both views are the same and the loop shows no jump.
        painter.drawText(QPointF(m_text_width + gap, y + metrics.ascent()), shown);
    }

    m_step = 1;
    if (m_timed) {
        // With a span of 8000 ms the divisor is 6. A 300 px text in a 200 px area then gets step 1
        // + trunc(20 / 6) = 4, so the 100 px overflow takes 25 ticks, 5000 ms. Spans under about
        // 1334 ms give divisor 0 and keep step 1.
        int divisor = static_cast<int>(std::trunc(0.00075 * (static_cast<double>(end_ms) - start_ms)));
        if (divisor != 0)
            m_step = 1 + static_cast<int>(std::trunc(0.2 * (m_text_width - m_area.width()) / divisor));
        // A line that ends before it starts never scrolls; its step only has to stay forward.
        m_step = std::max(m_step, 1);
    }
}

void MarqueeText::show_from(platform::DrawingSurface& surface, int x, int width)
{
    if (m_text_strip.isNull())
        return;
    surface.draw_image(m_text_strip, Rect::from_size(x, 0, width, m_area.height()), m_area.top_left());
}

void MarqueeText::tick(platform::DrawingSurface& surface)
{
    int area_width = m_area.width();
    if (m_text_width < area_width) {
        show_from(surface, 0, m_text_width);
        return;
    }
    if (!m_timed) {
        show_from(surface, m_offset, area_width);
        m_offset += m_step;
        if (m_offset >= m_text_width + gap)
            m_offset = 0;
        return;
    }
    long long span = static_cast<long long>(m_end) - m_start;
    // For the first quarter of the span the text stands at its start.
    if (m_elapsed <= span / 4) {
        show_from(surface, 0, area_width);
    } else {
        show_from(surface, m_offset, area_width);
        // Scrolling stops once the last pixel of the text is at the area's right edge, or once the
        // span has run out.
        if (m_offset < m_text_width - area_width && m_elapsed < span)
            m_offset += m_step;
    }
    // Elapsed time grows until it is one tick past the span, then stays there.
    if (m_elapsed <= span)
        m_elapsed += tick_ms;
}

void MarqueeText::paint(platform::DrawingSurface& surface)
{
    if (m_text_strip.isNull())
        return;
    // A stopped strip shows its background: after a stop no song's text or line stays behind.
    if (!m_running) {
        reset(&surface);
        return;
    }
    // The strip's own copy of the background behind a short text is for scrolling only.
    if (m_text_width < m_area.width()) {
        reset(&surface);
        show_from(surface, 0, m_text_width);
        return;
    }
    show_from(surface, m_offset, m_area.width());
}

void MarqueeText::reset(platform::DrawingSurface* surface)
{
    m_offset = 0;
    if (surface && !m_background_strip.isNull())
        surface->draw_image(
            m_background_strip, Rect::from_size(0, 0, m_area.width(), m_area.height()), m_area.top_left());
}

void MarqueeText::start()
{
    // Repeated starts do nothing, so the ticker is only told when the state changes.
    if (m_running)
        return;
    m_running = true;
    if (m_ticker)
        m_ticker(true);
}

void MarqueeText::stop(platform::DrawingSurface* surface)
{
    if (m_running) {
        m_running = false;
        if (m_ticker)
            m_ticker(false);
    }
    // Resets even when the strip was already stopped, so the background is drawn again whenever a
    // surface is given.
    reset(surface);
}

} // namespace velmora::skin
