#include "player/skin/hls.h"

#include <algorithm>

namespace velmora::skin {
namespace {

// One channel of the way back, on the 0..240 scale, from the hue h and the two levels.
int hue_to_channel(int m1, int m2, int h)
{
    if (h > hls_scale)
        h -= hls_scale;
    if (h < 0)
        return m1;
    if (h < 40)
        return m1 + ((m2 - m1) * h + 20) / 40;
    if (h < 120)
        return m2;
    if (h < 160)
        return m1 + ((m2 - m1) * (160 - h) + 20) / 40;
    return m1;
}

// Values outside the scale only come from theme files with out-of-range numbers; they are
// kept within a byte rather than wrapped.
int to_byte(int channel)
{
    return std::clamp((channel * 255 + 120) / 240, 0, 255);
}

} // namespace

Hls rgb_to_hls(ColorRef color)
{
    int r = platform::red_of(color);
    int g = platform::green_of(color);
    int b = platform::blue_of(color);
    int max = std::max({ r, g, b });
    int min = std::min({ r, g, b });
    Hls hls;
    hls.lightness = ((max + min) * 240 + 255) / 510;
    if (max == min) {
        hls.saturation = 0;
        hls.hue = 160;
        return hls;
    }
    int d = hls.lightness <= 120 ? max + min : 510 - max - min;
    hls.saturation = ((max - min) * 240 + d / 2) / d;
    int delta = max - min;
    auto term = [&](int x) { return ((max - x) * 40 + delta / 2) / delta; };
    if (r == max)
        hls.hue = term(b) - term(g);
    else if (g == max)
        hls.hue = 80 + term(r) - term(b);
    else
        hls.hue = 160 + term(g) - term(r);
    if (hls.hue < 0)
        hls.hue += 240;
    return hls;
}

ColorRef hls_to_rgb(Hls hls)
{
    int l = hls.lightness;
    int s = hls.saturation;
    if (s == 0) {
        int grey = l * 255 / 240;
        return platform::rgb(grey, grey, grey);
    }
    int m2 = l <= 120 ? (l * (240 + s) + 120) / 240 : l + s - (l * s + 120) / 240;
    int m1 = 2 * l - m2;
    return platform::rgb(to_byte(hue_to_channel(m1, m2, hls.hue + 80)), to_byte(hue_to_channel(m1, m2, hls.hue)),
        to_byte(hue_to_channel(m1, m2, hls.hue - 80)));
}

ColorRef apply_theme(ColorRef color, int theme, int value1, int value2)
{
    // A value outside 0..240 leaves its part alone: above the scale it means "not set", below
    // it only a broken theme file or registry value gives one.
    bool new_hue = value1 >= 0 && value1 <= hls_scale;
    bool new_saturation = value2 >= 0 && value2 <= hls_scale;
    if (!new_hue && !new_saturation)
        return color;
    Hls hls = rgb_to_hls(color);
    if (new_hue) {
        int hue = value1 + (theme == theme_user ? hls.hue : 0);
        if (hue > hls_scale)
            hue -= hls_scale;
        hls.hue = hue;
    }
    if (new_saturation)
        hls.saturation = value2;
    return hls_to_rgb(hls);
}

} // namespace velmora::skin
