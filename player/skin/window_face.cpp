/*
 * Works out a skinned window's background face, its size and the window region cut from it, and
 * paints that face. WindowFace::from takes the first "Background" control and chooses between two
 * kinds of face. A stretched face has three or more images and uses StretchedBackground; a fixed
 * face uses image 0. Both paths keep the size within Dib limits before any bitmap is made. paint
 * draws a fixed face directly and caches the rendered stretched face per pixel ratio.
 * WindowRegionBuilder resizes a window to an image and applies the region cut from it.
 */
#include "player/skin/window_face.h"

#include "platform/gui/dib.h"
#include "platform/gui/window_ops.h"
#include "player/skin/skin_drawing.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>

namespace velmora::skin {
namespace {

// A window face is drawn into an image of its size: it may be no larger than a bitmap may be.
bool fits_a_face(platform::Size size)
{
    // Both sides must be positive and within max_dimension, and the area, computed in 64 bits so
    // the product cannot overflow int, must be within max_pixels.
    return size.width > 0 && size.height > 0 && size.width <= platform::Dib::max_dimension
        && size.height <= platform::Dib::max_dimension
        && static_cast<std::int64_t>(size.width) * size.height <= platform::Dib::max_pixels;
}

} // namespace

WindowFace WindowFace::from(SkinControlList const& list, std::optional<int> width)
{
    WindowFace face;
    // Only the first Background control counts; with none, the face stays unset and every member
    // keeps its default.
    for (auto const& control : list)
        if (control->group == "Background") {
            face.m_background = control.get();
            break;
        }
    if (!face.m_background)
        return face;
    SkinControl const& background = *face.m_background;
    if (background.images.size() >= 3) {
        face.m_stretched = StretchedBackground(&background);
        platform::Size minimum = face.m_stretched.minimum_size();
        // The wanted width is kept within what a face may be; a minimum beyond it shows nothing.
        auto widest = std::min<std::int64_t>(
            platform::Dib::max_dimension, platform::Dib::max_pixels / std::max(minimum.height, 1));
        if (minimum.height > platform::Dib::max_dimension || minimum.width > widest)
            return face;
        // No wanted width means the minimum width; any other width is clamped into the range from
        // minimum.width to widest.
        face.m_size
            = { std::clamp(width.value_or(minimum.width), minimum.width, static_cast<int>(widest)), minimum.height };
        // The region is cut only when render_bitmap succeeds; otherwise the face keeps its size
        // but has an empty region.
        if (auto bitmap = face.m_stretched.render_bitmap(face.m_size.width, face.m_size.height))
            face.m_region = platform::Region::from_mask(*bitmap, platform::magenta);
        return face;
    }
    if (auto const* image = background.image(0); image && image->bitmap) {
        if (!fits_a_face({ image->img_width, image->img_height }))
            return face; // no size: nothing to show
        face.m_size = { image->img_width, image->img_height };
        face.m_region = WindowRegionBuilder::region_of(*image, platform::magenta);
    }
    return face;
}

platform::Size WindowFace::minimum_size() const
{
    return stretched() ? m_stretched.minimum_size() : m_size;
}

void WindowFace::paint(platform::DrawingSurface& surface) const
{
    if (!m_background)
        return;
    if (!stretched()) {
        draw_control(surface, *m_background, 0);
        return;
    }
    qreal ratio = surface.pixel_ratio();
    // The stretched face is rendered on first paint, and again only when the surface's pixel ratio
    // differs from that of the cached image.
    if (m_rendered.isNull() || m_rendered.devicePixelRatio() != ratio)
        m_rendered = m_stretched.render(m_size.width, m_size.height, ratio);
    surface.draw_image(m_rendered, Rect::from_size(0, 0, m_size.width, m_size.height), { 0, 0 });
}

platform::Region WindowRegionBuilder::region_of(SkinImage const& image, ColorRef mask_color)
{
    return image.bitmap ? platform::Region::from_mask(*image.bitmap, mask_color) : platform::Region {};
}

bool WindowRegionBuilder::apply(platform::WindowHandle window, SkinImage const& image, ColorRef mask_color, Keep keep)
{
    if (!image.bitmap || !fits_a_face({ image.img_width, image.img_height }))
        return false;
    Rect now = platform::window_rect(window);
    // Centre keeps the window's middle: a 300-wide window becoming 200 wide moves its left edge by
    // (300 - 200) / 2 = 50. TopLeft keeps left and top.
    int left = keep == Keep::Centre ? now.left + (now.width() - image.img_width) / 2 : now.left;
    int top = keep == Keep::Centre ? now.top + (now.height() - image.img_height) / 2 : now.top;
    platform::move_window(window, Rect::from_size(left, top, image.img_width, image.img_height));
    // The window is moved and resized before its region is set; the result is set_window_region's.
    return platform::set_window_region(window, region_of(image, mask_color), true);
}

} // namespace velmora::skin
