#include "modules/dLibrary/model/lyric_view.h"

#include <algorithm>

namespace velmora::library {

void LyricView::take(std::unique_ptr<lyrics::LyricTextList> list)
{
    m_list = std::move(list);
    m_current.reset();
}

void LyricView::clear()
{
    m_list.reset();
    m_current.reset();
}

void LyricView::set_current_document_line(int line)
{
    if (!has_lyrics())
        return;
    auto const& lines = m_list->document_lines;
    if (lines.size() != m_list->lines.size()) {
        // A list without its document lines counts its texts as the lines.
        if (line >= 0 && static_cast<std::size_t>(line) < m_list->lines.size())
            m_current = static_cast<std::size_t>(line);
        return;
    }
    // The last shown line at or before the document line: a line without text keeps the one
    // before it current.
    auto const after = std::ranges::upper_bound(lines, line);
    if (after == lines.begin())
        m_current.reset();
    else
        m_current = static_cast<std::size_t>(after - lines.begin() - 1);
}

std::optional<int> LyricView::document_line(std::size_t index) const
{
    if (!m_list || index >= m_list->lines.size())
        return std::nullopt;
    if (m_list->document_lines.size() == m_list->lines.size())
        return m_list->document_lines[index];
    return static_cast<int>(index);
}

} // namespace velmora::library
