/*
 * Builds window shapes as lists of rectangles, either from one rectangle or by scanning a pixel
 * source row by row for pixels that differ from the mask colour. Hit tests and the bounding box
 * are then read from that list. The Bitmap overload only adapts its pixel reader to the general
 * scan.
 */
#include "platform/gui/region.h"

#include "platform/gui/bitmap.h"

#include <algorithm>

namespace velmora::platform {

Region Region::rectangle(Rect rect)
{
    Region region;
    if (!rect.is_empty())
        region.m_rects.push_back(rect);
    return region;
}

Region Region::from_mask(int width, int height, std::function<ColorRef(int x, int y)> const& pixel, ColorRef mask_color)
{
    Region region;
    std::vector<Rect> previous_row;
    std::size_t previous_row_start = 0;
    for (int y = 0; y < height; ++y) {
        std::vector<Rect> row;
        int run_start = -1;
        // The loop runs one step past the row, so x == width counts as not kept and closes a run
        // that touches the right edge; for width 4 with pixels 1 and 2 kept, the run opens at 1
        // and closes at 3, giving left 1, right 3.
        for (int x = 0; x <= width; ++x) {
            bool kept = x < width && pixel(x, y) != mask_color;
            if (kept && run_start < 0)
                run_start = x;
            if (!kept && run_start >= 0) {
                row.push_back({ run_start, y, x, y + 1 });
                run_start = -1;
            }
        }
        // Only left and right are compared, since the tops differ by row; an empty row never
        // merges, so a gap of masked rows starts a new band.
        bool same_spans = !previous_row.empty() && row.size() == previous_row.size()
            && std::ranges::equal(
                row, previous_row, [](Rect a, Rect b) { return a.left == b.left && a.right == b.right; });
        if (same_spans) {
            // The rects from previous_row_start on are the band the last row added, so raising
            // their bottom grows that band instead of adding rectangles.
            for (std::size_t i = previous_row_start; i < region.m_rects.size(); ++i)
                region.m_rects[i].bottom = y + 1;
        } else {
            previous_row_start = region.m_rects.size();
            region.m_rects.insert(region.m_rects.end(), row.begin(), row.end());
        }
        previous_row = std::move(row);
    }
    return region;
}

Region Region::from_mask(Bitmap const& bitmap, ColorRef mask_color)
{
    return from_mask(
        bitmap.width(), bitmap.height(), [&](int x, int y) { return bitmap.pixel(x, y); }, mask_color);
}

bool Region::contains(int x, int y) const
{
    return std::ranges::any_of(m_rects, [&](Rect rect) { return rect.contains(x, y); });
}

Rect Region::bounds() const
{
    // An empty region has the default rectangle as its bounds.
    if (m_rects.empty())
        return {};
    Rect bounds = m_rects.front();
    for (Rect rect : m_rects)
        bounds = { std::min(bounds.left, rect.left), std::min(bounds.top, rect.top), std::max(bounds.right, rect.right),
            std::max(bounds.bottom, rect.bottom) };
    return bounds;
}

} // namespace velmora::platform
