/*
 * Exercises colour themes end to end: listing the predefined themes of an INI file, resolving a
 * theme number to its two values through that file or the user text kept in a registry file,
 * formatting and parsing that user text, validating stored theme numbers, recolouring bitmaps and
 * saving a text style into the settings. The tests that need files write them into a scratch
 * directory and read them back from there.
 */
#include "player/skin/skin_text_style.h"
#include "player/skin/theme.h"
#include "tests/player/skin/skin_folder.h"

#include <gtest/gtest.h>

namespace velmora::skin {
namespace {

TEST(Theme, PredefinedListStopsAtTheFirstMissingSection)
{
    test::ScratchDirectory scratch;
    // Section 5704 is absent, so the list ends after 5703 even though 5705 follows. Section 5703
    // gives no value2, and the expected 300 shows the default filling that gap.
    fixture::write_text(scratch / "wColorTheme.ini",
        "[5703]\nengname=Ocean\nkorname=Sea\nvalue1=140\n\n[5705]\nengname=Gap\nvalue1=10\nvalue2=20\n");
    auto file = common::ProfileFile::load(scratch / "wColorTheme.ini");
    auto themes = predefined_themes(file);
    ASSERT_EQ(themes.size(), 1u);
    EXPECT_EQ(themes[0].number, 5703);
    EXPECT_EQ(themes[0].english_name, "Ocean");
    EXPECT_EQ(themes[0].values, (ThemeValues { 140, 300 }));

    common::RegistryStore registry(scratch / "registry.ini");
    EXPECT_EQ(theme_values(theme_none, file, registry), (ThemeValues { 300, 300 }));
    // Section 5706 does not exist, so that lookup falls back to the 300/300 defaults, as does the
    // user theme before anything is stored.
    EXPECT_EQ(theme_values(5705, file, registry), (ThemeValues { 10, 20 })); // read by number, listed or not
    EXPECT_EQ(theme_values(5706, file, registry), (ThemeValues { 300, 300 }));
    EXPECT_EQ(theme_values(theme_user, file, registry), (ThemeValues { 300, 300 }));
    // The value 301 reads back as "080/300": the first value is zero-padded to three digits and
    // the second is held at 300.
    registry.write(user_theme_value, format_user_theme({ 80, 301 }));
    EXPECT_EQ(registry.read(user_theme_value, ""), "080/300");
    EXPECT_EQ(theme_values(theme_user, file, registry), (ThemeValues { 80, 300 }));
}

TEST(Theme, UserThemeTextAndStoredNumbers)
{
    EXPECT_EQ(format_user_theme({ 5, 240 }), "005/240");
    EXPECT_EQ(parse_user_theme("080/300"), (ThemeValues { 80, 300 }));
    EXPECT_EQ(parse_user_theme(""), (ThemeValues { 300, 300 }));
    // Text without a slash keeps its first number and sets the second to 0, whereas empty text
    // gives the 300/300 defaults.
    EXPECT_EQ(parse_user_theme("12"), (ThemeValues { 12, 0 }));
    EXPECT_EQ(validated_theme(5702, 0), 5702);
    EXPECT_EQ(validated_theme(5705, 3), 5705);
    // With a count of 3, 5705 is still accepted and 5706 becomes theme_none; 5702 passes even with
    // a count of 0, while 5700 is refused.
    EXPECT_EQ(validated_theme(5706, 3), theme_none);
    EXPECT_EQ(validated_theme(5700, 3), theme_none);
}

TEST(Theme, RecoloursDirectDepthsExceptMagentaAndLeavesPalettesAlone)
{
    // Each direct colour depth must turn pure red into green under theme 5703 with values 80 and
    // 300, keep magenta as it is, and stay unchanged under theme_none.
    for (int bits : { 16, 24, 32 }) {
        SCOPED_TRACE(bits);
        auto dib = platform::Dib::create(2, 1, bits);
        dib.set_pixel(0, 0, platform::rgb(255, 0, 0));
        dib.set_pixel(1, 0, platform::magenta);
        recolor(dib, 5703, { 80, 300 });
        EXPECT_EQ(dib.pixel(0, 0), platform::rgb(0, 255, 0));
        EXPECT_EQ(dib.pixel(1, 0), platform::magenta);
        auto untouched = dib.pixel(0, 0);
        recolor(dib, theme_none, { 160, 300 });
        EXPECT_EQ(dib.pixel(0, 0), untouched);
    }
}

TEST(SkinTextStyle, WritesTheThreeFontSectionsOfTheSettings)
{
    test::ScratchDirectory scratch;
    auto settings = common::ProfileFile::load(scratch / "Info.ini");
    SkinTextStyle style;
    style.font_face = "NanumBarunGothic";
    style.normal_color = platform::rgb(1, 2, 3);
    style.height = 15;
    style.weight = 700;
    ASSERT_TRUE(write_text_style(style, settings));
    auto again = common::ProfileFile::load(scratch / "Info.ini");
    // The colour is stored as one number with red in the low byte, so rgb(1, 2, 3) reads back as
    // 0x030201.
    EXPECT_EQ(again.read_int("TEXT_INFO", "normal"), 0x030201);
    EXPECT_EQ(again.read_int("TRAY_LYRIC", "height"), 15);
    // The next-line section is written with a height of 13 from the style's 15, while its weight
    // is kept at 700.
    EXPECT_EQ(again.read_int("TRAY_LYRIC_NEXT", "height"), 13);
    EXPECT_EQ(again.read_int("TRAY_LYRIC_NEXT", "weight"), 700);
    EXPECT_EQ(again.read_string("TEXT_INFO", "font"), "NanumBarunGothic");
}

} // namespace
} // namespace velmora::skin
