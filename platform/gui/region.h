#pragma once
// A window shape: the set of client pixels that belong to the window, kept as rectangles.
// Shapes are cut from a bitmap by removing every run of mask-colour pixels row by row.

#include "platform/gui/color.h"
#include "platform/gui/geometry.h"

#include <functional>
#include <vector>

namespace velmora::platform {

class Bitmap;

class Region {
public:
    Region() = default;
    static Region rectangle(Rect);
    // Starts with (0, 0, width, height) and removes, for each row, every maximal run of pixels
    // equal to the mask colour. Identical neighbouring rows are merged into one band.
    static Region from_mask(
        int width, int height, std::function<ColorRef(int x, int y)> const& pixel, ColorRef mask_color);
    static Region from_mask(Bitmap const&, ColorRef mask_color);

    bool is_empty() const { return m_rects.empty(); }
    bool contains(int x, int y) const;
    Rect bounds() const;
    std::vector<Rect> const& rects() const { return m_rects; }

    friend bool operator==(Region const&, Region const&) = default;

private:
    std::vector<Rect> m_rects; // disjoint, sorted by top then left
};

} // namespace velmora::platform
