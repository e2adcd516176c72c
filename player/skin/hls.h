#pragma once
// Hue, lightness and saturation on the scale 0..240, converted with the integer formulas of
// the system colour dialog, and the colour-theme transform built on them. The arithmetic is
// part of the behaviour: a skin recoloured here must match, pixel for pixel, what users of
// the same theme have always seen.

#include "common/messages.h"
#include "platform/gui/color.h"

namespace velmora::skin {

using platform::ColorRef;

struct Hls {
    int hue { 0 }; // 0..239; 160 when the colour is a grey (hue undefined)
    int lightness { 0 }; // 0..240
    int saturation { 0 }; // 0..240
    friend bool operator==(Hls, Hls) = default;
};

inline constexpr int hls_scale = 240;
// A theme value above the scale leaves its component as it is; 300 marks "not set".
inline constexpr int theme_value_unset = 300;

Hls rgb_to_hls(ColorRef);
ColorRef hls_to_rgb(Hls);

// Theme numbers: below 0 no theme; the user theme rotates hues, the predefined themes set them.
inline constexpr int theme_none = -1;
inline constexpr int theme_user = messages::ColorThemeUser;

// The colour with hue value1 and saturation value2 (each left alone when outside 0..240). For the
// user theme the hue is added to the colour's own, wrapping at 240.
ColorRef apply_theme(ColorRef, int theme, int value1, int value2);

} // namespace velmora::skin
