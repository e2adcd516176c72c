/*
 * Lays out and paints a scrolled list with a header, rows and a scroll bar. Setters store the
 * area, the font-derived row height, the columns and the header flag. rows_area derives the region
 * below the header and left of the scroll-bar strip. Hit tests, scrolling and painting all place
 * things from m_first_row and m_x_offset. Callers pass the entry count each time, so the first row
 * is clamped only when a scrolling method runs.
 */
#include "modules/panel/list_view.h"

#include "modules/panel/panel_skin.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace velmora::panel {

namespace {

QColor color_of(platform::ColorRef color, int alpha = 255)
{
    return qt_color(color, alpha);
}

QRect qt_rect(platform::Rect rect)
{
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

} // namespace

void ListView::set_area(platform::Rect area)
{
    m_area = area;
}

void ListView::set_font(QFont const& font)
{
    m_font = font;
    // Font height plus 4 pixels, at least 12: a 15-pixel font gives 19-pixel rows.
    m_row_height = std::max(12, QFontMetrics(font).height() + 4);
}

void ListView::set_columns(std::vector<ListColumn> columns)
{
    m_columns = std::move(columns);
    // Re-clamps the horizontal offset against the new total column width.
    scroll_horizontally(0);
}

void ListView::set_header_shown(bool shown)
{
    m_header_shown = shown;
}

platform::Rect ListView::rows_area() const
{
    // The header takes one row height, capped at the bottom so the rows area never turns upside
    // down.
    int const top = m_header_shown ? std::min(m_area.top + m_row_height, m_area.bottom) : m_area.top;
    // The scroll-bar strip is reserved even when no bar is drawn.
    return { m_area.left, top, m_area.right - scroll_bar_width, m_area.bottom };
}

int ListView::visible_rows() const
{
    // At least 1, so a short area still counts as one page: 100 pixels of 18-pixel rows give 5.
    return std::max(1, rows_area().height() / m_row_height);
}

int ListView::columns_width() const
{
    int width = 0;
    for (auto const& column : m_columns)
        width += column.width;
    return width;
}

std::optional<std::size_t> ListView::row_at(int x, int y, std::size_t entry_count) const
{
    platform::Rect const rows = rows_area();
    if (!rows.contains(x, y))
        return std::nullopt;
    // With 18-pixel rows, a point 40 pixels below the rows' top is row m_first_row + 2.
    std::size_t const row = m_first_row + static_cast<std::size_t>((y - rows.top) / m_row_height);
    if (row >= entry_count)
        return std::nullopt;
    return row;
}

std::size_t ListView::insertion_at(int y, std::size_t entry_count) const
{
    platform::Rect const rows = rows_area();
    if (y < rows.top)
        return m_first_row;
    // The upper half of a row puts the block before it, the lower half after it.
    std::size_t const row = m_first_row + static_cast<std::size_t>((y - rows.top + m_row_height / 2) / m_row_height);
    // Capped at entry_count, which means the end.
    return std::min(row, entry_count);
}

bool ListView::in_header(int x, int y) const
{
    return m_header_shown && m_area.contains(x, y) && y < m_area.top + m_row_height;
}

bool ListView::in_scroll_bar(int x, int y, std::size_t entry_count) const
{
    return scroll_track(entry_count).contains(x, y);
}

std::optional<std::size_t> ListView::border_at(int x, int y) const
{
    if (!in_header(x, y))
        return std::nullopt;
    // Borders are scanned from the left, shifted by the horizontal scroll; the first one within
    // border_grip pixels wins.
    int right = m_area.left - m_x_offset;
    for (std::size_t column = 0; column < m_columns.size(); ++column) {
        right += m_columns[column].width;
        if (x >= right - border_grip && x <= right + border_grip)
            return column;
    }
    return std::nullopt;
}

std::optional<std::size_t> ListView::header_column_at(int x, int y) const
{
    // A border takes priority over the title around it.
    if (!in_header(x, y) || border_at(x, y))
        return std::nullopt;
    int left = m_area.left - m_x_offset;
    for (std::size_t column = 0; column < m_columns.size(); ++column) {
        if (x >= left && x < left + m_columns[column].width)
            return column;
        left += m_columns[column].width;
    }
    return std::nullopt;
}

void ListView::set_column_width(std::size_t column, int width)
{
    if (column < m_columns.size())
        m_columns[column].width = std::clamp(width, min_column_width, max_column_width);
}

void ListView::scroll_to(std::size_t first, std::size_t entry_count)
{
    std::size_t const rows = static_cast<std::size_t>(visible_rows());
    // For example, 50 entries with 10 visible rows give a last first row of 40.
    std::size_t const last_first = entry_count > rows ? entry_count - rows : 0;
    m_first_row = std::min(first, last_first);
}

void ListView::scroll_by(int rows, std::size_t entry_count)
{
    // Scrolling up stops at row 0 instead of wrapping the unsigned index.
    if (rows < 0)
        scroll_to(m_first_row - std::min(m_first_row, static_cast<std::size_t>(-rows)), entry_count);
    else
        scroll_to(m_first_row + static_cast<std::size_t>(rows), entry_count);
}

void ListView::scroll_horizontally(int pixels)
{
    // The offset can reach only as far as the columns overflow the rows area.
    int const overflow = std::max(0, columns_width() - rows_area().width());
    m_x_offset = std::clamp(m_x_offset + pixels, 0, overflow);
}

void ListView::reveal(std::size_t index, std::size_t entry_count)
{
    std::size_t const rows = static_cast<std::size_t>(visible_rows());
    if (index < m_first_row)
        scroll_to(index, entry_count);
    else if (index >= m_first_row + rows)
        scroll_to(index + 1 - rows, entry_count);
    else
        scroll_to(m_first_row, entry_count); // the list may have shrunk under the view
}

void ListView::centre_on(std::size_t index, std::size_t entry_count)
{
    std::size_t const half = static_cast<std::size_t>(visible_rows()) / 2;
    // With 10 visible rows, index 23 puts row 18 first; indices up to 5 put row 0 first.
    scroll_to(index > half ? index - half : 0, entry_count);
}

platform::Rect ListView::scroll_track(std::size_t entry_count) const
{
    // An empty track means no scroll bar: in_scroll_bar is false and paint skips the bar.
    if (entry_count <= static_cast<std::size_t>(visible_rows()))
        return {};
    platform::Rect const rows = rows_area();
    return { rows.right, rows.top, m_area.right, rows.bottom };
}

std::size_t ListView::first_row_for_scroll_bar(int y, std::size_t entry_count) const
{
    platform::Rect const track = scroll_track(entry_count);
    if (track.is_empty())
        return 0;
    std::size_t const rows = static_cast<std::size_t>(visible_rows());
    // With a 100-pixel track, a click at 50 on 200 entries gives centre 100, minus 5 for 10
    // visible rows, which is 95. The result is not capped at the last page; scroll_to caps it.
    double const fraction = std::clamp(static_cast<double>(y - track.top) / track.height(), 0.0, 1.0);
    double const centre = fraction * static_cast<double>(entry_count);
    return static_cast<std::size_t>(std::max(0.0, centre - static_cast<double>(rows) / 2));
}

void ListView::paint(
    platform::DrawingSurface& surface, ListRows const& list, skin::SkinTextStyle const& style, Marks marks) const
{
    QPainter& painter = surface.painter();
    painter.save();
    // Clipping to the area keeps the drawing inside it; restore at the end undoes this.
    painter.setClipRect(qt_rect(m_area), Qt::IntersectClip);
    QFont bold = m_font;
    bold.setBold(true);
    QFontMetrics const metrics(m_font);
    QFontMetrics const bold_metrics(bold);

    // Each cell is inset 4 pixels on either side, and its text is elided to fit the cell.
    auto draw_cells = [&](int top, auto&& text_of, QFontMetrics const& font_metrics) {
        int x = m_area.left - m_x_offset;
        for (auto const& column : m_columns) {
            QRect const cell(x + 4, top, column.width - 8, m_row_height);
            QString const text = font_metrics.elidedText(text_of(column.identifier), Qt::ElideRight, cell.width());
            painter.drawText(cell,
                Qt::AlignVCenter | (list.right_aligned(column.identifier) ? Qt::AlignRight : Qt::AlignLeft), text);
            x += column.width;
        }
    };

    // The header.
    if (m_header_shown) {
        painter.setFont(m_font);
        // The header text uses alpha 150 and its separator line alpha 60, so both are fainter than
        // the rows.
        painter.setPen(color_of(style.normal_color, 150));
        draw_cells(
            m_area.top, [&](int identifier) { return QString::fromStdString(list.column_title(identifier)); }, metrics);
        painter.fillRect(
            QRect(m_area.left, m_area.top + m_row_height - 1, m_area.width(), 1), color_of(style.normal_color, 60));
    }

    // The rows.
    platform::Rect const rows = rows_area();
    // Intersecting with the rows area keeps a row from spilling over the header.
    painter.setClipRect(qt_rect(rows), Qt::IntersectClip);
    std::size_t const count = list.row_count();
    // One extra row is drawn so that a partly visible last row still shows.
    std::size_t const last = std::min(count, m_first_row + static_cast<std::size_t>(visible_rows()) + 1);
    for (std::size_t index = m_first_row; index < last; ++index) {
        RowLook const look = list.row_look(index);
        int const top = rows.top + static_cast<int>(index - m_first_row) * m_row_height;
        QRect const row(rows.left, top, rows.width(), m_row_height);
        if (look.selected)
            painter.fillRect(row, color_of(style.highlight_color, 56));
        bool const emphasised = look.playing || look.emphasised;
        // An entry the player could not start is struck through and dimmed.
        QFont font = emphasised ? bold : m_font;
        font.setStrikeOut(look.struck);
        painter.setFont(font);
        platform::ColorRef const color = look.playing ? style.playing_color
            : look.selected                           ? style.highlight_color
                                                      : style.normal_color;
        // Dimmed or struck rows use alpha 120 instead of 255.
        painter.setPen(color_of(color, look.dimmed || look.struck ? 120 : 255));
        draw_cells(
            top, [&](int identifier) { return qt_text(list.cell_text(index, identifier)); },
            emphasised ? bold_metrics : metrics);
        if (marks.focus == index) {
            painter.setPen(QPen(color_of(style.normal_color, 110), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(row.adjusted(0, 0, -1, -1));
        }
    }
    if (marks.insertion) {
        // An insertion point above the first visible row is drawn at the rows' top edge rather
        // than outside.
        int const y
            = rows.top + static_cast<int>(*marks.insertion - std::min(*marks.insertion, m_first_row)) * m_row_height;
        painter.fillRect(QRect(rows.left, y - 1, rows.width(), 2), color_of(style.highlight_color));
    }

    // The scroll bar.
    painter.setClipRect(qt_rect(m_area));
    platform::Rect const track = scroll_track(count);
    if (!track.is_empty()) {
        double const visible = visible_rows();
        double const rows_in_all = static_cast<double>(count);
        // The thumb's height is proportional to the visible share, at least 16 pixels: a 200-pixel
        // track showing 10 of 100 rows gives 20.
        int const thumb_height = std::max(16, static_cast<int>(track.height() * visible / rows_in_all));
        int const travel = track.height() - thumb_height;
        // At least 1 to avoid dividing by zero when the last first row is 0.
        double const last_first = std::max(1.0, rows_in_all - visible);
        int const thumb_top
            = track.top + static_cast<int>(travel * std::min(1.0, static_cast<double>(m_first_row) / last_first));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_of(style.normal_color, 90));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawRoundedRect(QRectF(track.left + 1, thumb_top, scroll_bar_width - 2, thumb_height), 2, 2);
    }
    // Restoring undoes the clip, font, pen, brush and antialiasing set above.
    painter.restore();
}

} // namespace velmora::panel
