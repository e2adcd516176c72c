#include "player/skin/hls.h"

#include <gtest/gtest.h>
#include <limits>

namespace velmora::skin {
namespace {

constexpr int predefined = messages::ColorThemeFirstPredefined;

using platform::rgb;

TEST(Hls, ConvertsWithTheDialogsIntegerFormulas)
{
    struct Case {
        ColorRef color;
        Hls hls;
    };
    Case const cases[] = {
        { rgb(0, 0, 0), { 160, 0, 0 } },
        { rgb(255, 255, 255), { 160, 240, 0 } },
        { rgb(128, 128, 128), { 160, 120, 0 } },
        { rgb(255, 0, 0), { 0, 120, 240 } },
        { rgb(0, 255, 0), { 80, 120, 240 } },
        { rgb(0, 0, 255), { 160, 120, 240 } },
        { rgb(255, 255, 0), { 40, 120, 240 } },
        { rgb(255, 0, 255), { 200, 120, 240 } },
        { rgb(255, 0, 128), { 220, 120, 240 } },
        { rgb(91, 108, 255), { 156, 163, 240 } },
        { rgb(30, 35, 48), { 149, 37, 55 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.color);
        EXPECT_EQ(rgb_to_hls(c.color), c.hls);
    }
}

TEST(Hls, RoundTripsPrimariesGreysAndSkinColours)
{
    ColorRef const exact[] = { rgb(0, 0, 0), rgb(255, 255, 255), rgb(17, 17, 17), rgb(255, 0, 0), rgb(0, 255, 0),
        rgb(0, 0, 255), rgb(255, 255, 0), rgb(0, 255, 255), rgb(255, 0, 255) };
    for (ColorRef color : exact)
        EXPECT_EQ(hls_to_rgb(rgb_to_hls(color)), color) << std::hex << color;
    // Greys keep no hue and come back as greys, one step darker where the scale rounds down.
    EXPECT_EQ(hls_to_rgb(rgb_to_hls(rgb(128, 128, 128))), rgb(127, 127, 127));
    EXPECT_EQ(hls_to_rgb(rgb_to_hls(rgb(77, 77, 77))), rgb(76, 76, 76));
    // The 0..240 scale loses a little: every colour comes back within a few steps.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 51) {
                ColorRef back = hls_to_rgb(rgb_to_hls(rgb(r, g, b)));
                EXPECT_NEAR(platform::red_of(back), r, 4);
                EXPECT_NEAR(platform::green_of(back), g, 4);
                EXPECT_NEAR(platform::blue_of(back), b, 4);
            }
}

TEST(Hls, ThemeSetsHueAndSaturationOrRotatesForTheUserTheme)
{
    ColorRef const red = rgb(255, 0, 0);
    // Both values unset: untouched, even for odd colours.
    EXPECT_EQ(apply_theme(rgb(1, 2, 3), predefined, 300, 241), rgb(1, 2, 3));
    // A predefined theme sets an absolute hue: red becomes green at hue 80.
    EXPECT_EQ(apply_theme(red, predefined, 80, 300), rgb(0, 255, 0));
    EXPECT_EQ(apply_theme(rgb(0, 0, 255), predefined, 80, 300), rgb(0, 255, 0));
    // The user theme adds to the hue, wrapping past 240: blue (160) + 80 = 240, red again.
    EXPECT_EQ(apply_theme(red, theme_user, 80, 300), rgb(0, 255, 0));
    EXPECT_EQ(apply_theme(rgb(0, 0, 255), theme_user, 80, 300), red);
    EXPECT_EQ(apply_theme(rgb(0, 255, 0), theme_user, 120, 300), rgb(255, 0, 255));
    // Saturation 0 makes a grey of the lightness; a grey stays grey whatever the hue.
    EXPECT_EQ(apply_theme(red, predefined, 300, 0), rgb(127, 127, 127));
    EXPECT_EQ(apply_theme(rgb(77, 77, 77), predefined, 100, 300), hls_to_rgb(rgb_to_hls(rgb(77, 77, 77))));
    EXPECT_EQ(rgb_to_hls(apply_theme(rgb(200, 200, 200), predefined, 100, 300)).saturation, 0);
    // Both at once: hue 0 and saturation 120 of a full blue gives a half-saturated red.
    EXPECT_EQ(rgb_to_hls(apply_theme(rgb(0, 0, 255), predefined, 0, 120)), (Hls { 0, 120, 120 }));
    // Numbers below the scale (a broken theme file or registry value) leave their part alone,
    // as numbers above it do.
    for (int below : { -1, -240, std::numeric_limits<int>::min() }) {
        for (int theme : { predefined, theme_user }) {
            EXPECT_EQ(apply_theme(red, theme, below, 300), red) << below;
            EXPECT_EQ(apply_theme(red, theme, below, below), red) << below;
            EXPECT_EQ(apply_theme(red, theme, 300, below), red) << below;
            EXPECT_EQ(apply_theme(red, theme, below, 0), rgb(127, 127, 127)) << below;
        }
    }
}

TEST(Hls, UserThemeRotatesEveryHueBy80KeepingSaturation)
{
    for (int hue = 0; hue < 240; hue += 7) {
        ColorRef color = hls_to_rgb({ hue, 110, 200 });
        Hls before = rgb_to_hls(color);
        Hls after = rgb_to_hls(apply_theme(color, theme_user, 80, 300));
        int expected = (before.hue + 80) % 240;
        int distance = std::abs(after.hue - expected);
        EXPECT_LE(std::min(distance, 240 - distance), 1) << hue;
        EXPECT_NEAR(after.saturation, before.saturation, 2) << hue;
        EXPECT_NEAR(after.lightness, before.lightness, 1) << hue;
    }
}

} // namespace
} // namespace velmora::skin
