#pragma once
// A list inside a panel: an optional header with the column titles, one row per entry, a thin
// scroll bar, all drawn in the skin's text style over the face. It knows where things are (rows,
// column borders, the scroll bar) and what is scrolled into view; what a click means, and what
// the rows hold, is the panel's business (ListRows).

#include "modules/panel/list_column.h"
#include "platform/gui/drawing_surface.h"
#include "player/skin/skin_text_style.h"

#include <QFont>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::panel {

// How a row is drawn.
struct RowLook {
    bool selected { false };
    bool playing { false }; // in the playing colour, bold
    bool emphasised { false }; // bold
    bool dimmed { false }; // a file that cannot be opened
    bool struck { false }; // struck through and dimmed: the player could not start it
};

// What the list shows; the panel's model answers.
class ListRows {
public:
    virtual ~ListRows() = default;
    virtual std::size_t row_count() const = 0;
    // The text of a cell, in the active code page.
    virtual std::string cell_text(std::size_t row, int column) const = 0;
    virtual RowLook row_look(std::size_t /*row*/) const { return {}; }
    // The header text of a column, in UTF-8.
    virtual std::string column_title(int /*column*/) const { return {}; }
    virtual bool right_aligned(int /*column*/) const { return false; }
};

class ListView {
public:
    static constexpr int scroll_bar_width = 6;
    static constexpr int border_grip = 3; // pixels either side of a column border that resize it

    void set_area(platform::Rect);
    void set_font(QFont const&);
    void set_columns(std::vector<ListColumn>);
    // Lists without a header (a lyric) use the whole area for rows.
    void set_header_shown(bool);
    std::vector<ListColumn> const& columns() const { return m_columns; }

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
    // The column whose title is under the point (not on a border).
    std::optional<std::size_t> header_column_at(int x, int y) const;
    void set_column_width(std::size_t column, int width);

    void scroll_to(std::size_t first, std::size_t entry_count);
    void scroll_by(int rows, std::size_t entry_count);
    void scroll_horizontally(int pixels);
    // Scrolls the least so the entry is in view.
    void reveal(std::size_t index, std::size_t entry_count);
    // Scrolls so the entry stands in the middle (as far as the list allows).
    void centre_on(std::size_t index, std::size_t entry_count);
    // The first row for a point on the scroll bar (the thumb's centre goes there).
    std::size_t first_row_for_scroll_bar(int y, std::size_t entry_count) const;

    struct Marks {
        std::optional<std::size_t> focus; // the keyboard's row
        std::optional<std::size_t> insertion; // a drag would put the block here
    };
    void paint(platform::DrawingSurface&, ListRows const&, skin::SkinTextStyle const&, Marks = {}) const;

private:
    platform::Rect rows_area() const;
    platform::Rect scroll_track(std::size_t entry_count) const;
    int columns_width() const;

    platform::Rect m_area;
    QFont m_font;
    int m_row_height { 18 };
    bool m_header_shown { true };
    std::vector<ListColumn> m_columns;
    std::size_t m_first_row { 0 };
    int m_x_offset { 0 };
};

} // namespace velmora::panel
