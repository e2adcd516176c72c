// Fuzz target: the BMP loader and everything the skin does with a loaded bitmap (pixels,
// recolouring, window shapes, writing it back).

#include "platform/gui/dib.h"
#include "platform/gui/region.h"
#include "player/skin/theme.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace velmora;
    auto dib = platform::Dib::parse(std::span(data, size));
    if (!dib)
        return 0;
    // Keep each run small: the loader's limits allow large pictures.
    if (static_cast<long>(dib->width()) * dib->height() > 256 * 256)
        return 0;
    auto shape = platform::Region::from_mask(
        dib->width(), dib->height(), [&](int x, int y) { return dib->pixel(x, y); }, platform::magenta);
    auto before = dib->encode();
    skin::recolor(*dib, skin::theme_first_predefined, { 140, 120 });
    auto again = platform::Dib::parse(dib->encode());
    if (!again || again->width() != dib->width() || again->height() != dib->height()
        || again->bits_per_pixel() != dib->bits_per_pixel())
        std::abort();
    // Magenta is never recoloured: the shape cut afterwards is the same.
    auto recoloured_shape = platform::Region::from_mask(
        again->width(), again->height(), [&](int x, int y) { return again->pixel(x, y); }, platform::magenta);
    if (!dib->has_palette() && !(recoloured_shape == shape))
        std::abort();
    return before.empty() ? 1 : 0;
}
