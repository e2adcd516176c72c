#pragma once
// The bar spectrum of a skinned window, in the area of its "SPECTRUM" control ("Vis"
// section). Every frame is composed afresh from the engine's 1,024 values, without smoothing
// or peak hold: image 1's bitmap holds the area's background at (0, 0) and the lit bars from
// image 1's x on; the frame takes the background, then for each bar the strip of lit bars
// above its height's line, growing from the bottom, and goes to the window in one copy.
//
// The frame is composed on a surface made when the view is set up, so a frame allocates
// nothing. A skin whose area reaches past the picture's bitmap shows only what the bitmap
// holds; bars past the area are not drawn.
//
// The view copies what it needs from the control when it is set up, and keeps the picture's
// bitmap: it may outlive the control list it was set up from. Runs on the window's thread.

#include "platform/gui/drawing_surface.h"
#include "player/skin/skin_control.h"
#include "player/skin/spectrum_bars.h"

#include <QImage>
#include <QPainter>
#include <array>
#include <memory>
#include <optional>

namespace velmora::skin {

class SpectrumView {
public:
    enum class Anchor {
        Left, // x counts from the window's left edge (the main window)
        Right, // x counts from the client area's right edge, x + client width (the mini window)
    };

    SpectrumView() = default;
    SpectrumView(SpectrumView const&) = delete;
    SpectrumView& operator=(SpectrumView const&) = delete;
    ~SpectrumView();

    // Finds the first "SPECTRUM" of the "Vis" group and makes the frame surface for a window
    // of this pixel ratio; the frame shows the background. Without such a control, its
    // picture, or an area, the view is not present and draws nothing.
    void setup(SkinControlList const&, qreal pixel_ratio, Anchor = Anchor::Left);
    void reset();

    bool present() const { return m_picture != nullptr; }
    // Where the frame goes in a window of this client width (empty when not present).
    Rect area(int client_width) const;

    // One frame of these values onto the window surface.
    void draw_frame(platform::DrawingSurface&, SpectrumValues, int client_width);
    // The background alone (playback stopped or paused), onto the window surface.
    void clear(platform::DrawingSurface&, int client_width);
    // The frame as it stands (a window repaint).
    void paint(platform::DrawingSurface&, int client_width) const;

    // The heights of the bars of the last frame, for the tests.
    std::span<int const> bar_heights() const { return std::span(m_heights).first(bars_drawn()); }
    // The frame as it stands.
    QImage const& frame() const { return m_frame; }

private:
    int bars_drawn() const;
    void compose_background();

    Anchor m_anchor { Anchor::Left };
    int m_x { 0 };
    int m_y { 0 };
    int m_width { 0 }; // W and H, within the picture's bitmap
    int m_height { 0 };
    int m_bar_width { 0 };
    int m_gap { 0 };
    int m_first_bar_x { 0 };
    int m_lit_x { 0 }; // image 1's x: where the lit bars begin in the bitmap
    std::shared_ptr<platform::Bitmap const> m_picture;
    SpectrumBars m_bars;
    std::array<int, spectrum_bars_worked_out> m_heights {};

    QImage m_frame;
    // Held open on the frame for the view's life: a frame begins no painter of its own.
    std::optional<QPainter> m_painter;
    std::optional<platform::DrawingSurface> m_surface;
};

} // namespace velmora::skin
