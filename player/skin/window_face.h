#pragma once
// The face and shape of a skinned window, from the first control of its "Background" section:
// a fixed face is that control's image 0 (its size is the window's, its whole bitmap cuts the
// shape); a face with three images (left cap, tile, right cap) stretches to the window's width.
// The mask colour of window shapes is always magenta.

#include "platform/core/window.h"
#include "platform/gui/drawing_surface.h"
#include "platform/gui/region.h"
#include "player/skin/stretched_background.h"

#include <QImage>
#include <optional>

namespace velmora::skin {

class WindowFace {
public:
    // width: the wanted width of a stretchable face (raised to its minimum); ignored otherwise.
    static WindowFace from(SkinControlList const&, std::optional<int> width = std::nullopt);

    bool is_set() const { return m_background != nullptr; }
    bool stretched() const { return m_stretched.is_set(); }
    SkinControl const* background() const { return m_background; }
    platform::Size size() const { return m_size; }
    platform::Size minimum_size() const;
    platform::Region const& region() const { return m_region; }

    void paint(platform::DrawingSurface&) const;

private:
    SkinControl const* m_background { nullptr };
    StretchedBackground m_stretched;
    platform::Size m_size;
    platform::Region m_region;
    mutable QImage m_rendered; // the stretched face at the last pixel ratio painted
};

// Shapes a window from a background image: the region is cut from the image's whole bitmap,
// and the window takes the image's img_width x img_height, keeping its centre (or, for a skin
// change of the main window, its top-left corner).
class WindowRegionBuilder {
public:
    enum class Keep { Centre, TopLeft };
    static platform::Region region_of(SkinImage const&, ColorRef mask_color);
    static bool apply(platform::WindowHandle, SkinImage const&, ColorRef mask_color, Keep = Keep::Centre);
};

} // namespace velmora::skin
