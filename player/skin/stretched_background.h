#pragma once
// The background of a window whose width the user can change ("TLYRIC_BACK", "MINI_BACK",
// "ENOTICE_BACK"): image 0 is the left cap, image 1 a middle tile repeated across, image 2 the
// right cap. It is rendered once per size; the window copies the rendering and cuts its shape
// from it.

#include "platform/gui/region.h"
#include "player/skin/skin_control.h"

#include <QImage>

namespace velmora::skin {

class StretchedBackground {
public:
    StretchedBackground() = default;
    explicit StretchedBackground(SkinControl const* control)
        : m_control(control)
    { }

    bool is_set() const { return m_control != nullptr; }
    // The smallest size: the control's own width and height.
    platform::Size minimum_size() const;

    // The face at width x height (logical pixels) for a surface of the given pixel ratio.
    QImage render(int width, int height, qreal pixel_ratio = 1.0) const;
    // The bitmap at 1x, ready to cut the window's shape from.
    std::shared_ptr<platform::Bitmap const> render_bitmap(int width, int height) const;

private:
    SkinControl const* m_control { nullptr };
};

} // namespace velmora::skin
