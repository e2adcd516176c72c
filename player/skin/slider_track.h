#pragma once
// The value model of a skinned slider: the track (the back control's rectangle) is divided
// into n value cells, starting half a thumb in from the track's start, so that the thumb's
// centre can reach every cell. Values are 1-based; a slider without cells answers 0.

#include "platform/gui/drawing_surface.h"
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

// A slider as the pointer and the program move it: the track's cells with its back and thumb
// controls. The window decides which slider a press goes to and what a value means.
class SliderControl {
public:
    SliderControl(SliderTrack&, SkinControl& back, SkinControl& thumb);

    SliderTrack& track() { return m_track; }
    bool held() const { return m_held; }

    // The back with its current image, then the thumb with its sprite.
    void paint(platform::DrawingSurface&) const;
    // A press on the slider (HitValue not 0): the slider is held, the thumb (dragged look)
    // jumps to the cell under the pointer. False when the press is not on the slider.
    bool press(platform::DrawingSurface&, int x, int y);
    // While held, the thumb follows the pointer along the slider's axis only.
    void drag(platform::DrawingSurface&, int x, int y);
    // Lets go: the thumb takes its normal look at its final place. Returns the value (1-based).
    int release(platform::DrawingSurface&);
    // Nothing held: the thumb shows its hovered look while the pointer is on it.
    void hover(platform::DrawingSurface&, int x, int y);
    // The program sets the value (1-based): the thumb's old place is patched with the back's
    // image 2, the thumb drawn at the new one.
    void set_value(platform::DrawingSurface&, int value);
    int value_of_last_point() const { return m_track.value_at(m_last.x, m_last.y); }

private:
    void place_thumb(int cell);
    void redraw_with_thumb(platform::DrawingSurface&);

    SliderTrack& m_track;
    SkinControl& m_back;
    SkinControl& m_thumb;
    bool m_held { false };
    platform::Point m_last;
};

} // namespace velmora::skin
