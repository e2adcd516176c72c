#pragma once
// The list inside the panel: a header with the column titles, one row per entry, a thin scroll
// bar, all drawn in the skin's text style over the face. It knows where things are (rows,
// column borders, the scroll bar) and what is scrolled into view; what a click means is the
// window's business.

#include "modules/PlayList/model/columns.h"
#include "modules/PlayList/model/play_list.h"
#include "platform/gui/drawing_surface.h"
#include "player/skin/skin_text_style.h"

#include <QFont>
#include <optional>
#include <vector>

namespace velmora::playlist {

class ListView {
public:
    static constexpr int scroll_bar_width = 6;
    static constexpr int border_grip = 3; // pixels either side of a column border that resize it

    void set_area(platform::Rect);
    void set_font(QFont const&);
    void set_columns(std::vector<ShownColumn>);
    std::vector<ShownColumn> const& columns() const { return m_columns; }

    platform::Rect area() const { return m_area; }
    int row_height() const { return m_row_height; }
    int visible_rows() const;
    std::size_t first_row() const { return m_first_row; }

    // The entry under the point; none above, below or beside the rows.
    std::optional<std::size_t> row_at(int x, int y, std::size_t entry_count) const;
    // The place a dragged block would go for the point: before that entry, or the end.
    std::size_t insertion_at(int y, std::size_t entry_count) const;
    bool in_header(int x, int y) const;
    bool in_scroll_bar(int x, int y, std::size_t entry_count) const;
    // The column whose right border is under the point in the header.
    std::optional<std::size_t> border_at(int x, int y) const;
    void set_column_width(std::size_t column, int width);

    void scroll_to(std::size_t first, std::size_t entry_count);
    void scroll_by(int rows, std::size_t entry_count);
    void scroll_horizontally(int pixels);
    // Scrolls the least so the entry is in view.
    void reveal(std::size_t index, std::size_t entry_count);
    // The first row for a point on the scroll bar (the thumb's centre goes there).
    std::size_t first_row_for_scroll_bar(int y, std::size_t entry_count) const;

    struct Marks {
        std::optional<std::size_t> focus; // the keyboard's row
        std::optional<std::size_t> insertion; // a drag would put the block here
    };
    void paint(platform::DrawingSurface&, PlayList const&, TitleMode, skin::SkinTextStyle const&, Marks) const;

private:
    platform::Rect rows_area() const;
    platform::Rect scroll_track(std::size_t entry_count) const;
    int columns_width() const;

    platform::Rect m_area;
    QFont m_font;
    int m_row_height { 18 };
    std::vector<ShownColumn> m_columns;
    std::size_t m_first_row { 0 };
    int m_x_offset { 0 };
};

} // namespace velmora::playlist
