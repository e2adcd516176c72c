#pragma once
// The desktop lyric's window: borderless, above other windows, never focused, not in the task
// bar, and transparent for input, so a click where it draws reaches the window beneath. With a
// compositor it is translucent and the letters float over the desktop; without one it is cut to
// the letters' shape.
//
// It shows two rows, each a rendered line placed at the left or the right edge. One row may
// have a sweep edge: its line shows the sung look left of the edge. Moving the edge repaints
// the band between the old and the new edge only; a line wider than the window scrolls so the
// edge stays in sight.

#include "modules/TQS20/rendered_line.h"

#include <QWidget>
#include <array>
#include <memory>
#include <optional>

namespace velmora::lyricdisplay {

struct DisplayRow {
    std::shared_ptr<RenderedLine const> line;
    int top { 0 };
    bool align_right { false };
    int indent { 0 }; // from the aligned edge
    std::optional<double> edge; // the sweep edge in the line's pixels; none: not sung at all
};

class DisplayWindow final : public QWidget {
public:
    explicit DisplayWindow(bool translucent);

    bool translucent() const { return m_translucent; }

    void set_rows(std::array<DisplayRow, 2> rows);
    // Moves the sweep edge of a row (0 or 1).
    void set_edge(std::size_t index, double edge);
    std::array<DisplayRow, 2> const& rows() const { return m_rows; }
    // Pixels repainted since the last call, for the frame pacing's own bookkeeping and tests.
    long long take_painted_pixels();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // The window x of the row line's x = 0, including the scroll that keeps the edge in sight.
    int origin_x(DisplayRow const&) const;
    QRect row_rect(DisplayRow const&) const;
    void reshape();

    bool m_translucent;
    std::array<DisplayRow, 2> m_rows;
    long long m_painted_pixels { 0 };
};

} // namespace velmora::lyricdisplay
