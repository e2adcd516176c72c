/*
 * Thin wrappers over DrawingSurface that find the wanted image and copy a rectangle of its bitmap,
 * either opaque or with the image's mask colour transparent. Each function draws nothing when the
 * image or bitmap is absent. The control-based functions also draw nothing when the control is
 * hidden, and the rectangle-based one when the destination is empty.
 */
#include "player/skin/skin_drawing.h"

namespace velmora::skin {

void draw_control(DrawingSurface& surface, SkinControl const& control, int index)
{
    auto const* image = control.image(index);
    if (!image || !image->bitmap || control.is_hidden())
        return;
    // The source size is the control's, not the image's img_width or img_height, so an image
    // larger than the control shows only its top-left part.
    surface.copy(*image->bitmap, Rect::from_size(image->x, image->y, control.width, control.height),
        { control.xpos, control.ypos });
}

void draw_control_masked(DrawingSurface& surface, SkinControl const& control, int index)
{
    auto const* image = control.image(index);
    if (!image || !image->bitmap || control.is_hidden())
        return;
    surface.copy_masked(*image->bitmap, Rect::from_size(image->x, image->y, control.width, control.height),
        { control.xpos, control.ypos }, image->mask_color);
}

void draw_image_masked_into(DrawingSurface& surface, SkinImage const* image, Rect destination)
{
    if (!image || !image->bitmap || destination.is_empty())
        return;
    // Both the source size and the place come from the destination, so the caller decides how much
    // of the image appears.
    surface.copy_masked(*image->bitmap, Rect::from_size(image->x, image->y, destination.width(), destination.height()),
        destination.top_left(), image->mask_color);
}

void draw_control_sprite(DrawingSurface& surface, SkinControl const& control)
{
    if (control.sprite && !control.is_hidden())
        surface.draw_sprite(*control.sprite, { control.xpos, control.ypos });
}

void restore_background(DrawingSurface& surface, SkinImage const* image, Rect source, platform::Point destination)
{
    // There is no control here, so nothing is skipped for being hidden; only a missing image or
    // bitmap stops the copy.
    if (image && image->bitmap)
        surface.copy(*image->bitmap, source, destination);
}

void draw_indicator(DrawingSurface& surface, SkinControl& control, int value)
{
    // The state is stored before drawing, so current_image follows the value even when that value
    // has no image to draw.
    control.set_state(value);
    draw_control(surface, control, value);
}

} // namespace velmora::skin
