#include "modules/TQS20/rendered_line.h"

#include <QBitmap>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace velmora::lyricdisplay {
namespace {

// The outline grows with the letters: thin lines vanish on a busy desktop, thick ones fill the
// letters in.
double outline_width(QFont const& font)
{
    double const size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    return std::max(1.5, size * 0.07);
}

double margin_for(double outline)
{
    return std::ceil(outline) + 1;
}

QFont scaled(QFont font, double scale)
{
    if (scale == 1.0)
        return font;
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * scale))));
    else
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * scale));
    return font;
}

// The longest prefix (in UTF-16 units, never splitting a surrogate pair) no wider than `limit`.
qsizetype prefix_within(QFontMetricsF const& metrics, QString const& text, double limit)
{
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        qsizetype const middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(middle)) <= limit)
            low = middle;
        else
            high = middle - 1;
    }
    if (low > 0 && low < text.size() && text[low].isLowSurrogate())
        --low;
    return low;
}

// The outline's coverage: the letters' coverage spread over a disc of the outline's radius,
// with a soft rim. Linear in the pixels (stroking the letters' paths is not: a line of a few
// hundred Korean letters took seconds).
QImage dilated(QImage const& coverage, double radius)
{
    QImage spread(coverage.size(), QImage::Format_Alpha8);
    spread.setDevicePixelRatio(coverage.devicePixelRatio());
    spread.fill(0);
    int const reach = static_cast<int>(std::ceil(radius));
    int const width = coverage.width();
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            double const rim = std::clamp(radius + 0.5 - std::hypot(dx, dy), 0.0, 1.0);
            if (rim <= 0)
                continue;
            int const weight = static_cast<int>(rim * 256);
            int const from = std::max(0, -dx);
            int const to = std::min(width, width - dx);
            for (int y = std::max(0, -dy); y < std::min(coverage.height(), coverage.height() - dy); ++y) {
                uchar const* in = coverage.constScanLine(y + dy);
                uchar* out = spread.scanLine(y);
                for (int x = from; x < to; ++x) {
                    int const value = (in[x + dx] * weight) >> 8;
                    if (value > out[x])
                        out[x] = static_cast<uchar>(value);
                }
            }
        }
    }
    return spread;
}

// The fill over the outline, premultiplied.
QImage coloured(QImage const& fill, QImage const& outline, QColor const& fill_colour, QColor const& outline_colour)
{
    QImage image(fill.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(fill.devicePixelRatio());
    int const fr = fill_colour.red();
    int const fg = fill_colour.green();
    int const fb = fill_colour.blue();
    int const orr = outline_colour.red();
    int const og = outline_colour.green();
    int const ob = outline_colour.blue();
    for (int y = 0; y < fill.height(); ++y) {
        uchar const* f = fill.constScanLine(y);
        uchar const* o = outline.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < fill.width(); ++x) {
            int const fa = f[x];
            int const oa = o[x] * (255 - fa) / 255; // the outline shows where the fill does not
            int const alpha = fa + oa;
            out[x] = qRgba((fr * fa + orr * oa) / 255, (fg * fa + og * oa) / 255, (fb * fa + ob * oa) / 255, alpha);
        }
    }
    return image;
}

} // namespace

int RenderedLine::height_for(QFont const& font)
{
    QFontMetricsF const metrics(font);
    double const margin = margin_for(outline_width(font));
    return static_cast<int>(std::ceil(metrics.ascent() + metrics.descent() + 2 * margin));
}

RenderedLine RenderedLine::render(TimedLine const& line, LinePaint const& paint, int available_width, qreal pixel_ratio)
{
    RenderedLine rendered;
    QString text;
    std::vector<std::pair<qsizetype, qsizetype>> piece_units; // each piece's first and end unit
    for (auto const& piece : line.pieces) {
        qsizetype const begin = text.size();
        text += QString::fromUtf8(piece.text.data(), static_cast<qsizetype>(piece.text.size()));
        piece_units.emplace_back(begin, text.size());
    }
    if (text.trimmed().isEmpty())
        return rendered;

    // The scale comes from the line at the configured size; the letters are then made at the
    // scaled size, so they are drawn from the glyph cache, not as shapes.
    double const base_outline = outline_width(paint.font);
    double const base_natural = QFontMetricsF(paint.font).horizontalAdvance(text) + 2 * margin_for(base_outline);
    double const room = std::max(available_width, 1);
    double const scale = base_natural > room ? std::max(room / base_natural, min_scale) : 1.0;
    QFont const font = scaled(paint.font, scale);
    QFontMetricsF const metrics(font);
    double const outline = std::max(1.0, base_outline * scale);
    double const margin = margin_for(outline);
    double natural = metrics.horizontalAdvance(text);
    // Too long even to scroll: the text is cut where the widest image ends.
    if (natural + 2 * margin > max_width) {
        text.truncate(prefix_within(metrics, text, max_width - 2 * margin));
        natural = metrics.horizontalAdvance(text);
        rendered.m_cut = true;
    }
    rendered.m_scale = scale;
    rendered.m_width = static_cast<int>(std::ceil(natural + 2 * margin));
    rendered.m_height = static_cast<int>(std::ceil(metrics.ascent() + metrics.descent() + 2 * margin));

    for (auto [begin, end] : piece_units) {
        begin = std::min(begin, text.size());
        end = std::min(end, text.size());
        rendered.m_pieces.emplace_back(
            margin + metrics.horizontalAdvance(text.left(begin)), margin + metrics.horizontalAdvance(text.left(end)));
    }

    QImage coverage(QSize(static_cast<int>(std::ceil(rendered.m_width * pixel_ratio)),
                        static_cast<int>(std::ceil(rendered.m_height * pixel_ratio))),
        QImage::Format_Alpha8);
    coverage.setDevicePixelRatio(pixel_ratio);
    coverage.fill(0);
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(margin, margin + metrics.ascent()), text);
    }
    QImage const outline_coverage = dilated(coverage, outline * pixel_ratio);
    rendered.m_unsung = coloured(coverage, outline_coverage, paint.unsung_fill, paint.unsung_outline);
    rendered.m_sung = coloured(coverage, outline_coverage, paint.sung_fill, paint.sung_outline);
    return rendered;
}

double RenderedLine::edge_for(SungPart sung) const
{
    if (m_pieces.empty())
        return 0;
    if (sung.piece >= m_pieces.size())
        return m_width;
    auto const [left, right] = m_pieces[sung.piece];
    double const share = std::clamp(sung.share, 0.0, 1.0);
    // The first and the last piece reach the image's edges, so the outline around the line's
    // ends fills with them.
    double const from = sung.piece == 0 ? 0.0 : left;
    double const to = sung.piece + 1 == m_pieces.size() ? m_width : right;
    return from + (to - from) * share;
}

QRegion const& RenderedLine::shape() const
{
    if (m_shape)
        return *m_shape;
    m_shape.emplace();
    if (m_unsung.isNull())
        return *m_shape;
    QImage const logical = m_unsung.devicePixelRatio() == 1.0
        ? m_unsung
        : m_unsung.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage mask(logical.size(), QImage::Format_MonoLSB);
    mask.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    mask.fill(0);
    for (int y = 0; y < logical.height(); ++y) {
        auto const* row = reinterpret_cast<QRgb const*>(logical.constScanLine(y));
        for (int x = 0; x < logical.width(); ++x)
            if (qAlpha(row[x]) >= 128)
                mask.setPixel(x, y, 1);
    }
    *m_shape = QRegion(QBitmap::fromImage(mask));
    return *m_shape;
}

} // namespace velmora::lyricdisplay
