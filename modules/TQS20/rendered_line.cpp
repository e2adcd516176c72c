#include "modules/TQS20/rendered_line.h"

#include <QBitmap>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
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

QImage draw(QPainterPath const& path, QSize device_size, qreal pixel_ratio, double scale, double outline,
    QColor const& fill, QColor const& line)
{
    QImage image(device_size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixel_ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    // The pen is centred on the letters' edge: drawn twice as wide and then covered inside by
    // the fill, it leaves an outline of the wanted width around them.
    painter.strokePath(path, QPen(line, 2 * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, fill);
    return image;
}

} // namespace

int RenderedLine::height_for(QFont const& font)
{
    QFontMetricsF const metrics(font);
    double const margin = std::ceil(outline_width(font)) + 1;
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

    QFontMetricsF const metrics(paint.font);
    double const outline = outline_width(paint.font);
    double const margin = std::ceil(outline) + 1;
    double natural = metrics.horizontalAdvance(text);
    double const room = std::max(available_width, 1);
    double scale = natural + 2 * margin > room ? std::max(room / (natural + 2 * margin), min_scale) : 1.0;
    // Too long even to scroll: the text is cut where the widest image ends.
    double const widest_text = max_width / scale - 2 * margin;
    if (natural > widest_text) {
        text.truncate(prefix_within(metrics, text, widest_text));
        natural = metrics.horizontalAdvance(text);
        rendered.m_cut = true;
    }
    rendered.m_scale = scale;
    rendered.m_width = static_cast<int>(std::ceil((natural + 2 * margin) * scale));
    rendered.m_height = static_cast<int>(std::ceil((metrics.ascent() + metrics.descent() + 2 * margin) * scale));

    for (auto [begin, end] : piece_units) {
        begin = std::min(begin, text.size());
        end = std::min(end, text.size());
        double const left = (margin + metrics.horizontalAdvance(text.left(begin))) * scale;
        double const right = (margin + metrics.horizontalAdvance(text.left(end))) * scale;
        rendered.m_pieces.emplace_back(left, right);
    }

    QPainterPath path;
    path.addText(QPointF(margin, margin + metrics.ascent()), paint.font, text);
    QSize const device_size(static_cast<int>(std::ceil(rendered.m_width * pixel_ratio)),
        static_cast<int>(std::ceil(rendered.m_height * pixel_ratio)));
    rendered.m_unsung = draw(path, device_size, pixel_ratio, scale, outline, paint.unsung_fill, paint.unsung_outline);
    rendered.m_sung = draw(path, device_size, pixel_ratio, scale, outline, paint.sung_fill, paint.sung_outline);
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
