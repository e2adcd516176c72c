/*
 * Draws each named icon with QPainter on a 24-unit grid. draw_icon first creates a Grid, which
 * saves the painter and maps the grid square onto the largest centred square of the box. It then
 * picks the shape by exact name, or by prefix for the repeat and shuffle variants, and builds it
 * from lines, arcs and filled paths. The helpers share pen setup and recurring shapes, all in grid
 * units, so line widths scale with the icon. When draw_icon returns, Grid's destructor restores
 * the painter, so the caller's pen, brush and transform come back unchanged.
 */
#include "skins/generator/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>

namespace velmora::skins {
namespace {

// Icons are drawn on a 24-unit grid scaled into the box, so that every size keeps its shape.
class Grid {
public:
    // Works as a scope guard: every painter change made after construction is undone by the
    // restore in the destructor.
    Grid(QPainter& painter, QRectF box)
        : m_painter(painter)
    {
        qreal side = std::min(box.width(), box.height());
        m_painter.save();
        // Moves to the top-left of the centred square, then scales 24 units onto its side. A 40 by
        // 30 box at the origin gives side 30, an offset of (5, 0) and a scale of 1.25.
        m_painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
        m_painter.scale(side / 24.0, side / 24.0);
    }
    ~Grid() { m_painter.restore(); }

private:
    QPainter& m_painter;
};

// Widths are in grid units, so the default 2.0 draws 2.5 pixels at a 1.25 scale. Round caps also
// make a zero-length line show as a dot.
QPen stroke(QColor colour, qreal width = 2.0)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The edges are straight; the corners only look rounded because fill_path outlines the shape with
// a round-joined pen.
QPainterPath rounded_triangle(QPointF a, QPointF b, QPointF c)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

// Stroking the outline with a 1.6-unit pen grows the filled shape by 0.8 units on every side and
// softens its corners.
void fill_path(QPainter& painter, QPainterPath const& path, QColor colour)
{
    painter.setPen(stroke(colour, 1.6));
    painter.setBrush(colour);
    painter.drawPath(path);
}

void arrow_head(QPainter& painter, QPointF tip, qreal angle_degrees, QColor colour)
{
    qreal angle = angle_degrees * M_PI / 180.0;
    // The angle is taken in the painter's y-down space, so 0 points right and -40 points up and to
    // the right. For angle 0 and tip (20.5, 16.5), back is (17.3, 16.5) and the other corners are
    // (17.3, 19.3) and (17.3, 13.7).
    QPointF back(tip.x() - 3.2 * std::cos(angle), tip.y() - 3.2 * std::sin(angle));
    QPointF side(-std::sin(angle) * 2.8, std::cos(angle) * 2.8);
    QPainterPath head = rounded_triangle(tip, back + side, back - side);
    fill_path(painter, head, colour);
}

// The filled body shared by speaker and speaker-muted, which differ only in what is drawn to its
// right.
void speaker(QPainter& painter, QColor colour)
{
    QPainterPath body;
    body.moveTo(4, 9.5);
    body.lineTo(8, 9.5);
    body.lineTo(12.5, 5.5);
    body.lineTo(12.5, 18.5);
    body.lineTo(8, 14.5);
    body.lineTo(4, 14.5);
    body.closeSubpath();
    fill_path(painter, body, colour);
}

} // namespace

void draw_icon(QPainter& painter, std::string const& name, QRectF box, QColor colour)
{
    Grid grid(painter, box);
    // Defaults for the stroked shapes; the filled branches override them. They are set after the
    // Grid's save, so they are undone on return.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(stroke(colour));
    if (name == "play") {
        fill_path(painter, rounded_triangle({ 8.5, 6 }, { 8.5, 18 }, { 18.5, 12 }), colour);
    } else if (name == "pause") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(7, 6, 3.6, 12), 1.2, 1.2);
        painter.drawRoundedRect(QRectF(13.4, 6, 3.6, 12), 1.2, 1.2);
    } else if (name == "stop") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(7, 7, 10, 10), 2, 2);
    } else if (name == "previous" || name == "next") {
        // For next, x is mirrored to 24 - x, so one set of coordinates draws both: a left-pointing
        // triangle with a bar at x 7.
        painter.save();
        if (name == "next") {
            painter.translate(24, 0);
            painter.scale(-1, 1);
        }
        fill_path(painter, rounded_triangle({ 17, 7 }, { 17, 17 }, { 9, 12 }), colour);
        painter.setPen(stroke(colour, 2.2));
        painter.drawLine(QPointF(7, 7), QPointF(7, 17));
        painter.restore();
    } else if (name == "open") {
        fill_path(painter, rounded_triangle({ 12, 6 }, { 18, 13 }, { 6, 13 }), colour);
        painter.setPen(stroke(colour, 2.2));
        painter.drawLine(QPointF(6.5, 17.5), QPointF(17.5, 17.5));
    } else if (name == "playlist") {
        for (int row = 0; row < 3; ++row) {
            qreal y = 7 + row * 5;
            painter.drawLine(QPointF(9, y), QPointF(19, y));
            // With the round-capped 2-unit pen, each point shows as a dot before its line.
            painter.drawPoint(QPointF(5.5, y));
        }
    } else if (name == "equalizer") {
        qreal const knobs[] = { 14, 8, 12 };
        for (int column = 0; column < 3; ++column) {
            qreal x = 6 + column * 6;
            // Reset on every column, because drawing the previous knob left the pen at NoPen.
            painter.setPen(stroke(colour, 1.6));
            painter.drawLine(QPointF(x, 5), QPointF(x, 19));
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(QPointF(x, knobs[column]), 2.4, 2.4);
        }
    } else if (name == "library") {
        painter.drawRoundedRect(QRectF(5, 5, 5.5, 14), 1, 1);
        painter.drawRoundedRect(QRectF(12, 5, 5.5, 14), 1, 1);
        painter.drawLine(QPointF(20, 6), QPointF(20, 19));
    } else if (name == "mini") {
        painter.drawLine(QPointF(7, 15), QPointF(17, 15));
    } else if (name == "tray") {
        painter.drawLine(QPointF(12, 5.5), QPointF(12, 13.5));
        painter.drawLine(QPointF(8.5, 10.5), QPointF(12, 14));
        painter.drawLine(QPointF(15.5, 10.5), QPointF(12, 14));
        painter.drawLine(QPointF(6.5, 18), QPointF(17.5, 18));
    } else if (name == "close") {
        painter.drawLine(QPointF(7.5, 7.5), QPointF(16.5, 16.5));
        painter.drawLine(QPointF(16.5, 7.5), QPointF(7.5, 16.5));
    } else if (name == "full") {
        painter.drawRoundedRect(QRectF(6, 7, 12, 10), 2, 2);
        painter.drawLine(QPointF(6, 10.5), QPointF(18, 10.5));
    } else if (name == "window") {
        painter.drawRoundedRect(QRectF(5, 6, 14, 12), 2, 2);
        painter.drawLine(QPointF(5, 9.5), QPointF(19, 9.5));
    } else if (name.starts_with("repeat")) {
        // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock; this
        // arc starts at 30 degrees and runs for 240.
        painter.drawArc(QRectF(4.5, 6, 15, 12), 30 * 16, 240 * 16);
        arrow_head(painter, { 17.9, 7.8 }, -40, colour);
        if (name == "repeat-one") {
            painter.setPen(stroke(colour, 1.7));
            painter.drawLine(QPointF(11.2, 10.2), QPointF(12.6, 9));
            painter.drawLine(QPointF(12.6, 9), QPointF(12.6, 15));
        } else if (name == "repeat-all") {
            painter.drawArc(QRectF(4.5, 6, 15, 12), 210 * 16, 60 * 16);
            arrow_head(painter, { 6.1, 16.2 }, 140, colour);
        }
    } else if (name.starts_with("shuffle")) {
        QPainterPath a;
        a.moveTo(4, 7.5);
        a.cubicTo(11, 7.5, 12, 16.5, 18.5, 16.5);
        QPainterPath b;
        b.moveTo(4, 16.5);
        b.cubicTo(11, 16.5, 12, 7.5, 18.5, 7.5);
        painter.drawPath(a);
        painter.drawPath(b);
        arrow_head(painter, { 20.5, 16.5 }, 0, colour);
        arrow_head(painter, { 20.5, 7.5 }, 0, colour);
    } else if (name == "speaker") {
        speaker(painter, colour);
        painter.drawArc(QRectF(11, 8, 6, 8), -60 * 16, 120 * 16);
        painter.drawArc(QRectF(11, 5, 10, 14), -60 * 16, 120 * 16);
    } else if (name == "speaker-muted") {
        speaker(painter, colour);
        painter.drawLine(QPointF(15.5, 9.5), QPointF(20.5, 14.5));
        painter.drawLine(QPointF(20.5, 9.5), QPointF(15.5, 14.5));
    } else if (name == "note") {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(8.5, 17), 3.2, 2.6);
        painter.drawEllipse(QPointF(16.5, 15), 3.2, 2.6);
        painter.setPen(stroke(colour, 2));
        painter.drawLine(QPointF(11.4, 17), QPointF(11.4, 6.5));
        painter.drawLine(QPointF(19.4, 15), QPointF(19.4, 4.5));
        painter.drawLine(QPointF(11.4, 6.5), QPointF(19.4, 4.5));
    } else if (name == "add") {
        painter.drawLine(QPointF(12, 6), QPointF(12, 18));
        painter.drawLine(QPointF(6, 12), QPointF(18, 12));
    } else if (name == "remove") {
        painter.drawLine(QPointF(6, 12), QPointF(18, 12));
    } else if (name == "clear") {
        painter.drawLine(QPointF(6, 8), QPointF(18, 8));
        painter.drawRoundedRect(QRectF(8, 8, 8, 11), 1.5, 1.5);
        painter.drawLine(QPointF(10.5, 5.5), QPointF(13.5, 5.5));
    } else if (name == "logo") {
        // A diagonal gradient from the given colour to a darker shade; darker(125) divides its
        // brightness by 1.25.
        QLinearGradient gradient(0, 0, 24, 24);
        gradient.setColorAt(0, colour);
        gradient.setColorAt(1, colour.darker(125));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(QRectF(1, 1, 22, 22));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(9.5, 16), 3, 2.4);
        painter.setPen(stroke(Qt::white, 2));
        painter.drawLine(QPointF(12.2, 16), QPointF(12.2, 6.5));
        painter.drawLine(QPointF(12.2, 6.5), QPointF(16.5, 8.5));
    }
}

} // namespace velmora::skins
