/*
 * Turns pointer positions into 1-based slider values and moves a thumb through press, drag and
 * release. SliderTrack divides the back's rectangle into cells along its longer axis, which is
 * horizontal on a tie. SliderControl holds references to a track and both controls, places the
 * thumb with thumb_rect_for, and redraws the back, then the thumb, onto the surface it is given.
 */
#include "player/skin/slider_track.h"

#include "player/skin/skin_drawing.h"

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
    // Example: a track from x 10 to 110, a thumb 10 wide and 9 cells give m_start 15 and cells 10
    // long, with cell 0 at 15..25 and cell 8 at 95..105.
    m_start = track_start + half_thumb;
    m_cell_size = m_cell_count > 0 ? static_cast<double>(track_end - half_thumb - m_start) / m_cell_count : 0;
}

// Cells are laid out along the track's axis, cell i from cell_start(i) to cell_start(i + 1).
int SliderTrack::cell_start(int index) const
{
    // With a positive cell size, truncating the product keeps starts from decreasing as the index
    // grows, which the binary search in containing_cell needs.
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
    // With the track above, along 105 runs the search to m_cell_count, and along 14 stops at cell
    // 0, which starts after it: both give -1. Along 25 gives cell 1.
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
    // Outside every cell the value clamps by the track's centre: with the track above, x 12 gives
    // 1 and x 108 gives 9.
    bool before_centre = horizontal() ? x < m_track.left + m_track.width() / 2 : y < m_track.top + m_track.height() / 2;
    return before_centre ? 1 : m_cell_count;
}

int SliderTrack::hit_value(int x, int y) const
{
    // The half thumb at either end lies in the track but in no cell, so a press there still hits
    // and is clamped by value_at.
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
    // Both halves are truncated, so a thumb of odd size comes out a pixel smaller than its
    // rectangle.
    int half_width = m_thumb.width() / 2;
    int half_height = m_thumb.height() / 2;
    return { centre_x - half_width, centre_y - half_height, centre_x + half_width, centre_y + half_height };
}

namespace {

constexpr int thumb_normal = 0;
constexpr int thumb_hovered = 1;
constexpr int thumb_dragged = 2;
constexpr int back_patch = 2;

} // namespace

SliderControl::SliderControl(SliderTrack& track, SkinControl& back, SkinControl& thumb)
    : m_track(track)
    , m_back(back)
    , m_thumb(thumb)
{ }

void SliderControl::paint(platform::DrawingSurface& surface) const
{
    draw_control(surface, m_back, m_back.state);
    draw_control_sprite(surface, m_thumb);
}

void SliderControl::place_thumb(int cell)
{
    // A cell out of range (a slider without cells) leaves the thumb where it is.
    Rect place = m_track.thumb_rect_for(cell);
    if (!place.is_empty())
        m_thumb.move_to(place.left, place.top);
}

void SliderControl::redraw_with_thumb(platform::DrawingSurface& surface)
{
    draw_control(surface, m_back, m_back.state);
    draw_control_masked(surface, m_thumb, m_thumb.state);
}

bool SliderControl::press(platform::DrawingSurface& surface, int x, int y)
{
    if (m_track.hit_value(x, y) == 0)
        return false;
    m_held = true;
    // The press's coordinate across the axis stays for the whole hold and lies within the track's
    // band. Drag and release values therefore follow the pointer along the axis only, clamping to
    // 1 or n past either end.
    m_last = { x, y };
    m_thumb.set_state(thumb_dragged);
    place_thumb(m_track.value_at(x, y) - 1);
    redraw_with_thumb(surface);
    return true;
}

void SliderControl::drag(platform::DrawingSurface& surface, int x, int y)
{
    if (!m_held)
        return;
    if (m_track.horizontal())
        m_last.x = x;
    else
        m_last.y = y;
    place_thumb(value_of_last_point() - 1);
    redraw_with_thumb(surface);
}

int SliderControl::release(platform::DrawingSurface& surface)
{
    if (!m_held)
        return 0;
    m_held = false;
    m_thumb.set_state(thumb_normal);
    int value = value_of_last_point();
    place_thumb(value - 1);
    redraw_with_thumb(surface);
    return value;
}

void SliderControl::hover(platform::DrawingSurface& surface, int x, int y)
{
    if (m_held)
        return;
    bool on_thumb = m_thumb.contains(x, y);
    // Redraws only while the pointer is on the thumb, or once just after it leaves.
    if (!on_thumb && m_thumb.state != thumb_hovered)
        return;
    m_thumb.set_state(on_thumb ? thumb_hovered : thumb_normal);
    draw_control_masked(surface, m_thumb, m_thumb.state);
}

void SliderControl::set_value(platform::DrawingSurface& surface, int value)
{
    Rect old_place = m_thumb.rect();
    place_thumb(value - 1);
    // The patch covers the old place before the thumb is drawn; an out-of-range value leaves the
    // thumb where it was, so it is drawn again there.
    draw_image_masked_into(surface, m_back.image(back_patch), old_place);
    draw_control_masked(surface, m_thumb, m_thumb.state);
}

} // namespace velmora::skin
