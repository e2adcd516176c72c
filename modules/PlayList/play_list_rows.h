#pragma once
// The play list as the panel's list view shows it: one row per entry, the player's columns, the
// playing entry in the playing colour and the current one in bold.

#include "modules/PlayList/model/columns.h"
#include "modules/PlayList/model/play_list.h"
#include "modules/panel/list_view.h"

#include <string>

namespace velmora::playlist {

class PlayListRows final : public panel::ListRows {
public:
    PlayListRows(PlayList const& list, TitleMode mode)
        : m_list(list)
        , m_mode(mode)
    { }

    std::size_t row_count() const override { return m_list.size(); }
    std::string cell_text(std::size_t row, int column) const override
    {
        return playlist::cell_text(m_list[row], row, column, m_mode);
    }
    panel::RowLook row_look(std::size_t row) const override
    {
        PlayListEntry const& entry = m_list[row];
        return { .selected = entry.selected,
            .playing = m_list.playing() == row,
            .emphasised = m_list.current() == row,
            .dimmed = entry.unreadable,
            .struck = entry.failed };
    }
    std::string column_title(int column) const override { return std::string(playlist::column_title(column)); }
    bool right_aligned(int column) const override { return column == ColumnNumber || column == ColumnLength; }

private:
    PlayList const& m_list;
    TitleMode m_mode;
};

} // namespace velmora::playlist
