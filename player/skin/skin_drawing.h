#pragma once
// Drawing skin controls on a surface: a control shows a rectangle of one of its images,
// (image x, image y, control width, control height), at the control's position. A missing
// control, image or bitmap draws nothing; it is never an error.

#include "platform/gui/drawing_surface.h"
#include "player/skin/skin_control.h"

namespace velmora::skin {

using platform::DrawingSurface;

// Opaque copy of image `index` of the control at the control's rectangle.
void draw_control(DrawingSurface&, SkinControl const&, int index);
// The same with the image's mask colour transparent (mask built for this draw).
void draw_control_masked(DrawingSurface&, SkinControl const&, int index);
// The image's (x, y, destination size) drawn with its mask into the destination rectangle.
void draw_image_masked_into(DrawingSurface&, SkinImage const*, Rect destination);
// The control's slider sprite at the control's position.
void draw_control_sprite(DrawingSurface&, SkinControl const&);
// Copies the source rectangle of the image's bitmap to destination (a background restore:
// for a window face at (0, 0) of its bitmap, source and destination are the same rectangle).
void restore_background(DrawingSurface&, SkinImage const*, Rect source, platform::Point destination);

// A status indicator shows the image whose index is its value; a value without an image
// draws nothing.
void draw_indicator(DrawingSurface&, SkinControl&, int value);

} // namespace velmora::skin
