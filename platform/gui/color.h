#pragma once
// Colours as the skin files and the settings store write them: a 32-bit value 0x00BBGGRR
// (red in the low byte), given in decimal ("16711935" is magenta).

#include <cstdint>

namespace velmora::platform {

using ColorRef = std::uint32_t;

constexpr ColorRef rgb(int red, int green, int blue)
{
    return static_cast<ColorRef>(red & 0xFF) | static_cast<ColorRef>(green & 0xFF) << 8
        | static_cast<ColorRef>(blue & 0xFF) << 16;
}
constexpr int red_of(ColorRef color)
{
    return static_cast<int>(color & 0xFF);
}
constexpr int green_of(ColorRef color)
{
    return static_cast<int>(color >> 8 & 0xFF);
}
constexpr int blue_of(ColorRef color)
{
    return static_cast<int>(color >> 16 & 0xFF);
}

// The mask colour of window shapes and transparent skin images; never recoloured by a theme.
inline constexpr ColorRef magenta = rgb(255, 0, 255);

// 0xAARRGGBB with full alpha, as Qt's 32-bit images hold a pixel.
constexpr std::uint32_t to_argb(ColorRef color)
{
    return 0xFF000000u | static_cast<std::uint32_t>(red_of(color)) << 16
        | static_cast<std::uint32_t>(green_of(color)) << 8 | static_cast<std::uint32_t>(blue_of(color));
}
constexpr ColorRef from_argb(std::uint32_t argb)
{
    return rgb(static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF), static_cast<int>(argb & 0xFF));
}

} // namespace velmora::platform
