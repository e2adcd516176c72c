/*
 * Reads typed values out of an SqlRows, which stores its cells in one flat vector, row after row.
 * Any cell outside the rows or columns reads as NULL, so the accessors return 0 or empty text
 * instead of failing.
 */
#include "tools/lyricsd/sql_connection.h"

#include <charconv>

namespace velmora::lyricsd {

SqlRows::Cell const& SqlRows::cell(std::size_t row, int column) const
{
    // This shared NULL cell lets an out-of-range read yield is_null true, integer 0 and empty
    // text.
    static Cell const null;
    if (column < 0 || column >= m_columns || row >= size())
        return null;
    // The cells are stored row-major: with 3 columns, row 2, column 1 is cell 2 * 3 + 1 = 7.
    return m_cells[row * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column)];
}

bool SqlRows::is_null(std::size_t row, int column) const
{
    return std::holds_alternative<std::monostate>(cell(row, column));
}

std::int64_t SqlRows::integer(std::size_t row, int column) const
{
    Cell const& value = cell(row, column);
    if (auto const* number = std::get_if<std::int64_t>(&value))
        return *number;
    if (auto const* text = std::get_if<std::string>(&value)) {
        std::int64_t number = 0;
        auto const [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
        // The whole text must parse: "42" gives 42 and "-5" gives -5, while "42x" and "" fall
        // through to 0.
        if (error == std::errc() && end == text->data() + text->size())
            return number;
    }
    return 0;
}

std::string SqlRows::text(std::size_t row, int column) const
{
    Cell const& value = cell(row, column);
    if (auto const* number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number);
    if (auto const* text = std::get_if<std::string>(&value))
        return *text;
    // A NULL cell reads as empty text.
    return {};
}

} // namespace velmora::lyricsd
