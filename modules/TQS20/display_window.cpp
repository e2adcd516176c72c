/*
 * Paints a DisplayWindow's two rows, each drawn from its line's sung and unsung images split at
 * the sweep edge, while keeping repaints small. origin_x places a row's line in window x,
 * scrolling it when it is wider than its room. row_rect is that placement clipped to the window,
 * and paintEvent and reshape both rely on the two. set_edge compares origins before and after a
 * move to choose between reshaping and repainting the whole row, or repainting only the band the
 * edge crossed.
 */
#include "modules/TQS20/display_window.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace velmora::lyricdisplay {
namespace {

// A scrolling line keeps its sweep edge at this share of the window's width.
constexpr double scroll_edge_share = 0.6;

int edge_pixel(double edge)
{
    // Floor puts an edge of 10.7 in pixel 10.
    return static_cast<int>(std::floor(edge));
}

} // namespace

DisplayWindow::DisplayWindow(bool translucent)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
            | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , m_translucent(translucent)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (m_translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
}

int DisplayWindow::origin_x(DisplayRow const& row) const
{
    if (!row.line)
        return 0;
    int const line_width = row.line->width();
    int const room = width() - row.indent;
    if (line_width > room) {
        double const edge = row.edge.value_or(0);
        int const scroll = std::clamp(static_cast<int>(edge - scroll_edge_share * room), 0, line_width - room);
        return (row.align_right ? 0 : row.indent) - scroll;
    }
    // A line that fits sits at its indent from the aligned edge.
    return row.align_right ? width() - row.indent - line_width : row.indent;
}

QRect DisplayWindow::row_rect(DisplayRow const& row) const
{
    if (!row.line || row.line->is_empty())
        return {};
    return QRect(origin_x(row), row.top, row.line->width(), row.line->height()).intersected(rect());
}

void DisplayWindow::set_rows(std::array<DisplayRow, 2> rows)
{
    m_rows = std::move(rows);
    reshape();
    update();
}

void DisplayWindow::set_edge(std::size_t index, double edge)
{
    auto& row = m_rows.at(index);
    if (!row.line)
        return;
    edge = std::clamp(edge, 0.0, static_cast<double>(row.line->width()));
    int const old_origin = origin_x(row);
    int const old_pixel = edge_pixel(row.edge.value_or(0));
    row.edge = edge;
    int const new_origin = origin_x(row);
    // When the scroll changed, the whole row moves, and without a compositor its mask moves with
    // it.
    if (new_origin != old_origin) {
        reshape();
        update(row_rect(row));
        return;
    }
    int const new_pixel = edge_pixel(edge);
    if (new_pixel == old_pixel)
        return;
    // The band runs from the lower to the higher edge pixel, inclusive. For example, pixels 10 and
    // 14 repaint window x 10..14 shifted by the origin.
    int const left = std::min(old_pixel, new_pixel) + new_origin;
    int const right = std::max(old_pixel, new_pixel) + new_origin;
    update(QRect(left, row.top, right - left + 1, row.line->height()).intersected(rect()));
}

long long DisplayWindow::take_painted_pixels()
{
    return std::exchange(m_painted_pixels, 0);
}

void DisplayWindow::resizeEvent(QResizeEvent*)
{
    reshape();
}

// Without a compositor the window is cut to its letters (the rows as they scroll).
void DisplayWindow::reshape()
{
    if (m_translucent)
        return;
    QRegion shape;
    for (auto const& row : m_rows)
        if (row.line && !row.line->is_empty())
            shape += row.line->shape().translated(origin_x(row), row.top).intersected(row_rect(row));
    // An empty mask would show the whole window: one outside it leaves nothing to see.
    setMask(shape.isEmpty() ? QRegion(-1, -1, 1, 1) : shape);
}

void DisplayWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QRect const exposed = event->rect();
    m_painted_pixels += static_cast<long long>(exposed.width()) * exposed.height();
    if (m_translucent) {
        // Source mode writes transparent pixels instead of blending over old content, which clears
        // the exposed area; drawing then returns to normal blending.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(exposed, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        painter.fillRect(exposed, Qt::black);
    }
    for (auto const& row : m_rows) {
        QRect const area = row_rect(row).intersected(exposed);
        if (area.isEmpty())
            continue;
        int const origin = origin_x(row);
        // With no edge, the edge sits at the origin, so the sung rectangle is empty and the whole
        // row is drawn unsung.
        int const edge = row.edge ? origin + edge_pixel(*row.edge) : origin;
        // Window pixels left of the edge come from the sung look, the rest from the other.
        QRect const sung = area.intersected(QRect(QPoint(area.left(), area.top()), QPoint(edge - 1, area.bottom())));
        QRect const unsung = area.intersected(QRect(QPoint(edge, area.top()), area.bottomRight()));
        auto const draw = [&](QImage const& image, QRect target) {
            if (target.isEmpty())
                return;
            qreal const ratio = image.devicePixelRatio();
            // Window coordinates map back to image pixels through the device pixel ratio; at ratio
            // 2, a target 10 pixels wide reads 20 image pixels.
            QRectF const source((target.left() - origin) * ratio, (target.top() - row.top) * ratio,
                target.width() * ratio, target.height() * ratio);
            painter.drawImage(QRectF(target), image, source);
        };
        draw(row.line->sung(), sung);
        draw(row.line->unsung(), unsung);
    }
}

} // namespace velmora::lyricdisplay
