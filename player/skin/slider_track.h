#pragma once
// The value model of a skinned slider: the track (the back control's rectangle) is divided
// into n value cells, starting half a thumb in from the track's start, so that the thumb's
// centre can reach every cell. Values are 1-based; a slider without cells answers 0.

#include "player/skin/skin_control.h"

namespace velmora::skin {

class SliderTrack {
public:
    void setup(SkinControl const& back, SkinControl const& thumb, int cell_count);
    void clear() { m_cell_count = 0; }
    bool is_set() const { return m_cell_count > 0; }

    int cell_count() const { return m_cell_count; }
    bool horizontal() const { return m_track.width() >= m_track.height(); }
    Rect track() const { return m_track; }
    Rect thumb() const { return m_thumb; }

    // Cell i, 0-based; empty for an index out of range. A cell may be empty when the track
    // has fewer pixels than cells.
    Rect cell_rect(int index) const;
    // index + 1 of the cell holding the point; else 1 before the track's centre and n after it.
    int value_at(int x, int y) const;
    // As value_at, but 0 when no cell holds the point and the point is outside the track.
    int hit_value(int x, int y) const;
    // The thumb centred on cell i (0-based); the empty rectangle at 0, 0 out of range.
    Rect thumb_rect_for(int index) const;

private:
    int cell_start(int index) const;
    int containing_cell(int x, int y) const; // -1 when none

    Rect m_track;
    Rect m_thumb;
    int m_cell_count { 0 };
    int m_start { 0 };
    double m_cell_size { 0 };
};

} // namespace velmora::skin
