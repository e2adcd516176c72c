#include "player/skin/slider_track.h"

#include <cmath>

namespace velmora::skin {

void SliderTrack::setup(SkinControl const& back, SkinControl const& thumb, int cell_count)
{
    m_track = back.rect();
    m_thumb = thumb.rect();
    m_cell_count = cell_count > 0 ? cell_count : 0;
    int half_thumb = horizontal() ? m_thumb.width() / 2 : m_thumb.height() / 2;
    int track_start = horizontal() ? m_track.left : m_track.top;
    int track_end = horizontal() ? m_track.right : m_track.bottom;
    m_start = track_start + half_thumb;
    m_cell_size = m_cell_count > 0 ? static_cast<double>(track_end - half_thumb - m_start) / m_cell_count : 0;
}

// Cells are laid out along the track's axis, cell i from cell_start(i) to cell_start(i + 1).
int SliderTrack::cell_start(int index) const
{
    return m_start + static_cast<int>(std::trunc(m_cell_size * index));
}

Rect SliderTrack::cell_rect(int index) const
{
    if (index < 0 || index >= m_cell_count)
        return {};
    if (horizontal())
        return { cell_start(index), m_track.top, cell_start(index + 1), m_track.bottom };
    return { m_track.left, cell_start(index), m_track.right, cell_start(index + 1) };
}

int SliderTrack::containing_cell(int x, int y) const
{
    if (m_cell_count == 0)
        return -1;
    int along = horizontal() ? x : y;
    int across = horizontal() ? y : x;
    int across_start = horizontal() ? m_track.top : m_track.left;
    int across_end = horizontal() ? m_track.bottom : m_track.right;
    if (across < across_start || across >= across_end)
        return -1;
    // Cell ends grow with the index: find the first cell that ends past the point.
    int low = 0;
    int high = m_cell_count;
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (cell_start(middle + 1) > along)
            high = middle;
        else
            low = middle + 1;
    }
    if (low >= m_cell_count || cell_start(low) > along)
        return -1;
    return low;
}

int SliderTrack::value_at(int x, int y) const
{
    if (m_cell_count == 0)
        return 0;
    if (int cell = containing_cell(x, y); cell >= 0)
        return cell + 1;
    bool before_centre = horizontal() ? x < m_track.left + m_track.width() / 2 : y < m_track.top + m_track.height() / 2;
    return before_centre ? 1 : m_cell_count;
}

int SliderTrack::hit_value(int x, int y) const
{
    if (m_cell_count == 0 || (containing_cell(x, y) < 0 && !m_track.contains(x, y)))
        return 0;
    return value_at(x, y);
}

Rect SliderTrack::thumb_rect_for(int index) const
{
    Rect cell = cell_rect(index);
    if (index < 0 || index >= m_cell_count)
        return {};
    int centre_x = (cell.left + cell.right) / 2;
    int centre_y = (cell.top + cell.bottom) / 2;
    int half_width = m_thumb.width() / 2;
    int half_height = m_thumb.height() / 2;
    return { centre_x - half_width, centre_y - half_height, centre_x + half_width, centre_y + half_height };
}

} // namespace velmora::skin
