/*
 * Tests SkinSectionLoader, which reads the controls of named sections from a window-section XML
 * file into a SkinControlList. It also loads each image's bitmap from a path joined to the file's
 * grandparent folder, recolours pixels for a theme and reads a text style. The SkinFolder fixture
 * writes two BMPs and a main.xml into a scratch folder before each test, and single tests
 * overwrite them with hostile headers or extreme numbers. Bitmap::live_count lets a test see that
 * a file is loaded once and freed with the list. Problems met while loading are collected on the
 * loader, and the load still succeeds.
 */
#include "platform/gui/region.h"
#include "player/skin/skin_section_loader.h"
#include "player/skin/window_face.h"
#include "tests/player/skin/skin_folder.h"

#include <gtest/gtest.h>
#include <limits>

namespace velmora::skin {
namespace {

// The theme id used with a hue of 80 in the theme tests; under theme_none, pixels keep the colours
// they were written with.
constexpr int predefined = messages::ColorThemeFirstPredefined;

using fixture::write_bmp;
using fixture::write_text;
using platform::rgb;

// Lookup paths passed to load_sections. Etc exists in main.xml but adds no controls, and Missing
// matches nothing, so the five controls come from the other three sections.
constexpr std::string_view all_sections[] = { "//Background", "//Etc", "//Controls", "//Slider", "//Missing" };

// A window face 40 x 20: magenta corners around a blue card, and a sheet of button states.
class SkinFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The corners are 3 x 3 squares of magenta, so a mask or region built on magenta removes
        // exactly those pixels.
        write_bmp(scratch / "main" / "face.bmp", 40, 20, [](int x, int y) {
            bool corner = (x < 3 || x >= 37) && (y < 3 || y >= 17);
            return corner ? platform::magenta : rgb(40, 80, 200);
        });
        // Three 10-pixel-wide cells: red at x 0..9, green at 10..19 and magenta at 20..29. An
        // image picks a cell with x and img_width.
        write_bmp(scratch / "main" / "parts.bmp", 30, 10, [](int x, int) {
            return x < 10 ? rgb(255, 0, 0) : x < 20 ? rgb(0, 200, 0) : platform::magenta;
        });
        write_bmp(scratch / "main" / "huge.bmp", 1, 1, [](int, int) { return rgb(1, 1, 1); });
        // PLAY's third image names other.bmp, which is never written. STOP's second image reads x
        // 35 to 45 of the 40-wide face. ODD has a non-numeric xpos and a path containing "..".
        // PLAY has isvariable 3, while STOP has isvariable 1.
        write_text(scratch / "main" / "main.xml", R"(<Window>
          <Background><Control name="MAIN" width="40" height="20">
            <Image path="/main/face.bmp" img_width="40" img_height="20"/></Control></Background>
          <Etc><Control name="IGNORED"><Image path="/main/parts.bmp"/></Control></Etc>
          <Controls>
            <Control name="PLAY" xpos="2" ypos="3" width="10" height="10" tooltip="play" isvariable="3">
              <Image path="/main/parts.bmp" state="normal" x="0" y="0" img_width="10" img_height="10"/>
              <Image path="/main/parts.bmp" state="over" x="10" y="0" img_width="10" img_height="10" mask_rgb="none"/>
              <Image path="/main/other.bmp" state="down" mask_rgb="255"/>
            </Control>
            <Control name="STOP" xpos="-30" ypos="3" width="10" height="10" isvariable="1">
              <Image path="/main/parts.bmp" x="10" img_width="10" img_height="10"/>
              <Image path="/main/face.bmp" x="35" img_width="10" img_height="10"/>
            </Control>
            <Control name="ODD" xpos="x" startoffset="7"><Image path="/main/../main/parts.bmp"/></Control>
          </Controls>
          <Slider><Control name="VOL_THUMB" xpos="0" ypos="0" width="30" height="10">
            <Image path="/main/parts.bmp" x="0" y="0"/></Control></Slider>
        </Window>)");
    }

    std::string section_file() const { return (scratch / "main" / "main.xml").string(); }

    test::ScratchDirectory scratch;
};

TEST_F(SkinFolder, ReadsControlsOfTheListedSectionsInOrder)
{
    SkinSectionLoader loader(theme_none, {});
    SkinControlList list;
    ASSERT_TRUE(loader.load_sections(section_file(), list, all_sections));
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].name, "MAIN");
    EXPECT_EQ(list[0].group, "Background");
    EXPECT_EQ(list[1].name, "PLAY");
    EXPECT_EQ(list[4].group, "Slider");
    EXPECT_EQ(list.find("IGNORED"), nullptr); // "Etc" creates no controls

    auto const& play = list[1];
    // Rect is left, top, right, bottom: xpos 2 plus width 10 gives right 12, and ypos 3 plus
    // height 10 gives bottom 13.
    EXPECT_EQ(play.rect(), (Rect { 2, 3, 12, 13 }));
    EXPECT_EQ(play.tooltip, "play");
    EXPECT_EQ(play.anchor_x, 2);
    EXPECT_EQ(play.anchor_y, 3);
    EXPECT_EQ(play.startoffset, offset_not_given);
    EXPECT_EQ(play.images[0].state_label, "normal");
    // The folder is the scratch root, two levels above main.xml, and the image path
    // /main/parts.bmp is joined to it.
    EXPECT_EQ(play.images[0].folder, scratch.path().string());
    EXPECT_EQ(play.images[1].mask_color, platform::magenta); // "none" keeps magenta
    EXPECT_EQ(play.images[2].mask_color, rgb(255, 0, 0)); // "255" makes pure red transparent
    auto const& stop = list[2];
    // With isvariable 3, PLAY kept both xpos and ypos as anchors. STOP, with isvariable 1, keeps
    // its x anchor of -30, but its y anchor is 0 although its ypos is 3.
    EXPECT_EQ(stop.anchor_x, -30);
    EXPECT_EQ(stop.anchor_y, 0);
    auto const& odd = list[3];
    // The non-numeric xpos "x" reads as 0. A startoffset absent on PLAY reads as offset_not_given,
    // and here it is read as 7.
    EXPECT_EQ(odd.xpos, 0);
    EXPECT_EQ(odd.startoffset, 7);
    EXPECT_EQ(odd.images[0].bitmap, nullptr); // ".." in a path: not loaded
}

TEST_F(SkinFolder, LoadsEachFileOnceAndLendsItToLaterImages)
{
    // live_count is global, so the test measures the change from this baseline rather than an
    // absolute count.
    int before = platform::Bitmap::live_count();
    {
        SkinSectionLoader loader(theme_none, {});
        SkinControlList list;
        ASSERT_TRUE(loader.load_sections(section_file(), list, all_sections));
        EXPECT_EQ(platform::Bitmap::live_count(), before + 2); // face.bmp and parts.bmp, once each

        auto const& play = list[1];
        auto const& stop = list[2];
        ASSERT_NE(play.images[0].bitmap, nullptr);
        // The first image to name a file owns its bitmap; later images that name the same file
        // borrow it and are marked shared.
        EXPECT_FALSE(play.images[0].shared);
        EXPECT_TRUE(play.images[1].shared);
        EXPECT_EQ(play.images[1].bitmap, play.images[0].bitmap);
        // A control's later image naming a file not loaded before draws nothing.
        EXPECT_EQ(play.images[2].bitmap, nullptr);
        // Files loaded for earlier controls are lent, whichever image of the control names them.
        EXPECT_TRUE(stop.images[0].shared);
        EXPECT_EQ(stop.images[0].bitmap, play.images[0].bitmap);
        // face.bmp was first loaded for MAIN, so STOP's second image borrows that bitmap and its
        // file name.
        EXPECT_EQ(stop.images[1].bitmap, list[0].images[0].bitmap);
        EXPECT_EQ(stop.images[1].file_name, list[0].images[0].file_name);
        // The part of STOP's second image beyond its 40-pixel bitmap is reported.
        ASSERT_FALSE(loader.problems().empty());

        // VOL_THUMB's 30 x 10 sprite covers all three cells of parts.bmp: x 5 lies in the red cell
        // and stays opaque, while x 25 lies in the magenta cell and is masked.
        ASSERT_NE(list[4].sprite, nullptr); // sliders get their sprite: magenta cut out
        EXPECT_FALSE(list[4].sprite->is_masked(5, 5));
        EXPECT_TRUE(list[4].sprite->is_masked(25, 5));
    }
    // Leaving the scope destroys the list and the loader; the count returning to the baseline
    // shows that the borrowed images hold no extra bitmaps.
    EXPECT_EQ(platform::Bitmap::live_count(), before); // freed once, with the list
}

TEST_F(SkinFolder, ThemeRecoloursPixelsButNeverMagentaSoTheShapeStays)
{
    SkinControlList plain;
    SkinSectionLoader(theme_none, {}).load_sections(section_file(), plain, all_sections);
    SkinControlList themed;
    // The same file is loaded twice, once plain and once with the predefined theme at value 80 and
    // its second value unset, so pixels can be compared one to one.
    SkinSectionLoader(predefined, { 80, theme_value_unset }).load_sections(section_file(), themed, all_sections);

    auto const& plain_face = *plain[0].images[0].bitmap;
    auto const& themed_face = *themed[0].images[0].bitmap;
    EXPECT_EQ(plain_face.pixel(10, 10), rgb(40, 80, 200));
    // Pixel (10,10) lies inside the blue card: under the theme it takes hue 80, while corner (0,0)
    // stays magenta and the magenta regions of both faces are equal.
    EXPECT_EQ(rgb_to_hls(themed_face.pixel(10, 10)).hue, 80);
    EXPECT_EQ(themed_face.pixel(0, 0), platform::magenta);
    EXPECT_EQ(platform::Region::from_mask(plain_face, platform::magenta),
        platform::Region::from_mask(themed_face, platform::magenta));
    // Each image records the theme it was loaded under and that theme's first value.
    EXPECT_EQ(themed[1].images[0].theme, predefined);
    EXPECT_EQ(themed[1].images[0].theme_value1, 80);
}

TEST_F(SkinFolder, HostileBitmapsLeaveTheirImagesEmpty)
{
    // 0 x 0 and 100,000 x 100,000 headers, written over files the section names.
    using namespace std::string_literals;
    std::string zero
        = "BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0"s + std::string(8, '\0') + "\1\0\x18\0"s + std::string(24, '\0');
    test::write_bytes(scratch / "main" / "parts.bmp", zero);
    std::string huge = zero;
    huge[18] = '\xA0', huge[19] = '\x86', huge[20] = '\x01';
    huge[22] = '\xA0', huge[23] = '\x86', huge[24] = '\x01';
    test::write_bytes(scratch / "main" / "face.bmp", huge);
    SkinSectionLoader loader(theme_none, {});
    SkinControlList list;
    // The load itself still succeeds; only the images whose files are broken lose their bitmaps.
    ASSERT_TRUE(loader.load_sections(section_file(), list, all_sections));
    EXPECT_EQ(list[0].images[0].bitmap, nullptr);
    // PLAY's first image and the VOL_THUMB sprite both use parts.bmp, which now has no area, so
    // both come out empty.
    EXPECT_EQ(list[1].images[0].bitmap, nullptr);
    EXPECT_EQ(list[4].sprite, nullptr);
    ASSERT_GE(loader.problems().size(), 2u);
    // The problems are joined into one text, so each expected phrase is found whichever entry
    // holds it.
    std::string all;
    for (auto const& problem : loader.problems())
        all += problem + "\n";
    EXPECT_NE(all.find("no area"), std::string::npos) << all;
    EXPECT_NE(all.find("100000 x 100000"), std::string::npos) << all;
}

TEST_F(SkinFolder, AbsurdCoordinatesStayWithinTheLargestBitmap)
{
    // Numbers at the ends of the integer range: rectangles, hit tests and anchoring must not
    // overflow, and the face is no larger than a bitmap can be.
    write_text(scratch / "main" / "main.xml", R"(<Window>
      <Background><Control name="MAIN" width="2147483647" height="2147483647">
        <Image path="/main/face.bmp" img_width="2147483647" img_height="-2147483648"/></Control></Background>
      <Controls>
        <Control name="FAR" xpos="2147483647" ypos="2147483647" width="2147483647" height="2147483647" isvariable="3">
          <Image path="/main/parts.bmp" x="2147483647" y="-2147483648" img_width="-2147483648" img_height="2147483647"/>
        </Control>
        <Control name="NEAR" xpos="-2147483648" ypos="-2147483648" width="-2147483648" height="2147483647"
                 thumbwidth="2147483647" distance="2147483647" widthcount="2147483647" startoffset="-2147483648"/>
      </Controls>
      <MainInfo><Font height="-2147483648" weight="2147483647" write="1"/></MainInfo>
    </Window>)");
    SkinSectionLoader loader(theme_none, {});
    SkinControlList list;
    constexpr std::string_view sections[] = { "//Background", "//Controls" };
    // Only Background and Controls are read, so the list holds MAIN, FAR and NEAR.
    ASSERT_TRUE(loader.load_sections(section_file(), list, sections));
    ASSERT_EQ(list.size(), 3u);
    // Coordinates and sizes are clamped to this bound: FAR's xpos and width of 2147483647 both
    // become limit, which gives a right edge of 2 * limit.
    constexpr int limit = platform::Dib::max_dimension;
    auto const& far = list[1];
    EXPECT_EQ(far.rect(), (Rect { limit, limit, 2 * limit, 2 * limit }));
    EXPECT_EQ(far.images[0].source(), (Rect { limit, -limit, 0, 0 }));
    // For NEAR, xpos and ypos clamp to -limit, width -2147483648 clamps to -limit and height
    // 2147483647 clamps to limit. So right is -2 * limit, and bottom is -limit + limit = 0.
    EXPECT_EQ(list[2].rect(), (Rect { -limit, -limit, -2 * limit, 0 }));
    EXPECT_EQ(list[2].widthcount, limit);
    EXPECT_EQ(list[2].startoffset, -limit);
    EXPECT_EQ(list.hit_test(limit, limit), &far);
    // The window size is INT_MAX less limit, so the expected ypos is exactly INT_MAX, the largest
    // value an int can hold.
    list.relayout("Controls", std::numeric_limits<int>::max() - limit, std::numeric_limits<int>::max() - limit);
    EXPECT_EQ(far.ypos, std::numeric_limits<int>::max());
    EXPECT_EQ(far.xpos, std::numeric_limits<int>::max() - 2 * limit); // the image's negative width anchors it

    SkinTextStyle style;
    // The Font's write value of 1 is what load_text_style returns, and its height of -2147483648
    // is clamped to -limit.
    EXPECT_EQ(loader.load_text_style(section_file(), "//MainInfo", style), 1);
    EXPECT_EQ(style.height, -limit);
}

TEST_F(SkinFolder, AWindowFaceIsNoLargerThanABitmapMayBe)
{
    // A face that claims the largest sizes would need gigabytes to draw: it has no size, and a
    // stretchable face asked for an absurd width gets the widest a face may be.
    write_bmp(scratch / "tray" / "back.bmp", 30, 20, [](int, int) { return rgb(40, 80, 200); });
    // The control claims 16384 on each side while face.bmp is 40 x 20; the face built from it is
    // reported as having no size and an empty region.
    write_text(scratch / "main" / "main.xml", R"(<Window>
      <Background><Control name="MAIN" width="16384" height="16384">
        <Image path="/main/face.bmp" img_width="16384" img_height="16384"/></Control></Background>
    </Window>)");
    // Three 10-pixel images of one strip make a 30 x 20 face, which WindowFace::from may stretch
    // to a requested width.
    write_text(scratch / "tray" / "tray.xml", R"(<Window>
      <Background><Control name="TLYRIC_BACK" width="30" height="20">
        <Image path="/tray/back.bmp" img_width="10" img_height="20"/>
        <Image path="/tray/back.bmp" x="10" img_width="10" img_height="20"/>
        <Image path="/tray/back.bmp" x="20" img_width="10" img_height="20"/></Control></Background>
    </Window>)");
    constexpr std::string_view sections[] = { "//Background" };
    SkinSectionLoader loader(theme_none, {});
    SkinControlList main;
    ASSERT_TRUE(loader.load_sections(section_file(), main, sections));
    WindowFace face = WindowFace::from(main);
    EXPECT_EQ(face.size(), (platform::Size { 0, 0 }));
    EXPECT_TRUE(face.region().is_empty());

    SkinControlList tray;
    ASSERT_TRUE(loader.load_sections((scratch / "tray" / "tray.xml").string(), tray, sections));
    // Asked for 200, the face is 200 wide; asked for 5, below its 30 pixels, it stays 30; asked
    // for a billion, it stops at Dib::max_dimension. The height stays 20 each time.
    EXPECT_EQ(WindowFace::from(tray, 200).size(), (platform::Size { 200, 20 }));
    EXPECT_EQ(WindowFace::from(tray, 5).size(), (platform::Size { 30, 20 }));
    EXPECT_EQ(WindowFace::from(tray, 1'000'000'000).size(), (platform::Size { platform::Dib::max_dimension, 20 }));
}

TEST_F(SkinFolder, UnreadableFilesAndMissingSectionsAddNothing)
{
    SkinSectionLoader loader(theme_none, {});
    // The same list is passed to all three calls, so its emptiness at the end shows that neither
    // the failed loads nor the sections absent from main.xml added controls.
    SkinControlList list;
    EXPECT_FALSE(loader.load_sections((scratch / "main" / "absent.xml").string(), list, all_sections));
    write_text(scratch / "main" / "broken.xml", "<Window><Controls><Control></Window>");
    EXPECT_FALSE(loader.load_sections((scratch / "main" / "broken.xml").string(), list, all_sections));
    constexpr std::string_view nothing[] = { "//Vis", "//Time" };
    EXPECT_TRUE(loader.load_sections(section_file(), list, nothing));
    EXPECT_TRUE(list.empty());
}

TEST(SkinSectionLoader, ImagesAreJoinedToTheSectionFilesGrandparent)
{
    // image_root drops the file name and one folder: /cache/skin/main/main.xml gives /cache/skin,
    // and a bare name has no folder to drop, which gives an empty string.
    EXPECT_EQ(SkinSectionLoader::image_root("/cache/skin/main/main.xml"), "/cache/skin");
    EXPECT_EQ(SkinSectionLoader::image_root("/cache/skin/main.xml"), "/cache");
    EXPECT_EQ(SkinSectionLoader::image_root("main.xml"), "");
}

TEST(SkinSectionLoader, TextStyleTakesLaterChildrenUntilOneSaysWrite)
{
    test::ScratchDirectory scratch;
    // Fonts are read in order, each given attribute overriding the one before. Second's write of 3
    // stops the reading, so Never's height of 99 never applies.
    write_text(scratch / "main" / "main.xml", R"(<Window><MainInfo>
        <Font name="First" height="11" FontNmcolor="255"/>
        <Font name="Second" weight="700" Bgcolor="16711680" FontHighcolor="65280" write="3"/>
        <Font name="Never" height="99"/>
      </MainInfo></Window>)");
    std::string file = (scratch / "main" / "main.xml").string();
    SkinTextStyle style;
    EXPECT_EQ(SkinSectionLoader(theme_none, {}).load_text_style(file, "//MainInfo", style), 3);
    EXPECT_EQ(style.font_face, "Second");
    // Height 11 comes from First, since Second gives no height.
    EXPECT_EQ(style.height, 11);
    EXPECT_EQ(style.weight, 700);
    // Colours are integers with red in the low byte: 255 is red, 16711680 (0xFF0000) is blue and
    // 65280 (0xFF00) is green.
    EXPECT_EQ(style.normal_color, rgb(255, 0, 0));
    EXPECT_EQ(style.background_color, rgb(0, 0, 255));
    EXPECT_EQ(style.highlight_color, rgb(0, 255, 0));

    // With a theme the style colours are recoloured too: pure red becomes green at hue 80.
    SkinTextStyle themed;
    SkinSectionLoader(predefined, { 80, theme_value_unset }).load_text_style(file, "//MainInfo", themed);
    EXPECT_EQ(themed.normal_color, rgb(0, 255, 0));

    SkinTextStyle defaults;
    // A section that is not in the file returns 0 and leaves the defaults: height 8 and weight
    // 400.
    EXPECT_EQ(SkinSectionLoader(theme_none, {}).load_text_style(file, "//Absent", defaults), 0);
    EXPECT_EQ(defaults.height, 8);
    EXPECT_EQ(defaults.weight, 400);
}

} // namespace
} // namespace velmora::skin
