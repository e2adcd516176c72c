#pragma once
// One lyric line drawn once, in two looks of the same size: not yet sung (its fill and outline
// colours) and sung (the other two). A frame shows the sung look left of the sweep edge and the
// other look right of it, so moving the edge costs a copy of the pixels it passed and nothing
// is drawn again. The line also knows where each of its pieces lies, so the edge can be placed
// from the timeline's sung part, and the shape of its letters for a window cut to them.
//
// A line wider than the room it has is scaled down (to at most `min_scale`); what is still too
// wide stays wide and the display scrolls it, up to `max_width` pixels, after which the text is
// cut.

#include "modules/TQS20/lyric_timeline.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::lyricdisplay {

struct LinePaint {
    QFont font;
    QColor unsung_fill;
    QColor unsung_outline;
    QColor sung_fill;
    QColor sung_outline;
};

class RenderedLine {
public:
    static constexpr double min_scale = 0.6;
    static constexpr int max_width = 8192; // logical pixels

    // available_width: the room the display has for the line (logical pixels).
    static RenderedLine render(TimedLine const&, LinePaint const&, int available_width, qreal pixel_ratio);
    // The height of a line in this font at scale 1, outline included.
    static int height_for(QFont const&);

    bool is_empty() const { return m_unsung.isNull(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    QImage const& unsung() const { return m_unsung; }
    QImage const& sung() const { return m_sung; }
    double scale() const { return m_scale; }
    bool cut() const { return m_cut; }

    // The sweep edge for a sung part, in the line's own pixels (0..width).
    double edge_for(SungPart) const;
    // Where the letters (with their outline) cover the line; made on first use.
    QRegion const& shape() const;

private:
    QImage m_unsung;
    QImage m_sung;
    int m_width { 0 };
    int m_height { 0 };
    double m_scale { 1 };
    bool m_cut { false };
    std::vector<std::pair<double, double>> m_pieces; // each piece's left and right edge
    mutable std::optional<QRegion> m_shape;
};

} // namespace velmora::lyricdisplay
