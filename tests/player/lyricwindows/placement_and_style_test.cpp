// Where the lyric windows go, and the desktop lyric's style as Info.ini keeps it.

#include "player/lyricwindows/desk_lyric_style.h"
#include "player/lyricwindows/lyric_window_placement.h"

#include <gtest/gtest.h>
#include <vector>

namespace velmora::lyricwindows {
namespace {

std::vector<Rect> const one_screen { Rect::from_size(0, 0, 1600, 1000) };
// A second screen right of the first.
std::vector<Rect> const two_screens { Rect::from_size(0, 0, 1600, 1000), Rect::from_size(1600, 0, 1280, 1024) };
Rect const main_window = Rect::from_size(500, 400, 420, 120);
Size const bar_size { 520, 36 };

TEST(TrayBarPlacement, SavedDefaultAndOffScreenPositions)
{
    struct Case {
        char const* what;
        SavedBar saved;
        std::vector<Rect> const& screens;
        Rect expected;
    } const cases[] = {
        { "nothing saved: above the main window", {}, one_screen, Rect::from_size(500, 304, 520, 36) },
        { "saved", { 100, 800, 600, 36 }, one_screen, Rect::from_size(100, 800, 600, 36) },
        { "a width below the skin's is raised", { 100, 800, 300, 20 }, one_screen, Rect::from_size(100, 800, 520, 36) },
        { "on the second screen", { 2000, 500, 520, 36 }, two_screens, Rect::from_size(2000, 500, 520, 36) },
        { "off every screen: as if nothing were saved", { 5000, 300, 520, 36 }, two_screens,
            Rect::from_size(500, 304, 520, 36) },
        { "above the screen", { 100, -400, 520, 36 }, one_screen, Rect::from_size(500, 304, 520, 36) },
    };
    for (auto const& [what, saved, screens, expected] : cases)
        EXPECT_EQ(tray_bar_rectangle(saved, bar_size, { 520, 36 }, main_window, screens), expected) << what;

    // A main window at the top of the screen: the bar would stand above the screen and comes
    // down onto it.
    auto const high = tray_bar_rectangle({}, bar_size, { 520, 36 }, Rect::from_size(10, 20, 420, 120), one_screen);
    EXPECT_EQ(high, Rect::from_size(10, 0, 520, 36));
}

TEST(DeskLyricPlacement, AboveTheBarAtTheEdgeTheModeNames)
{
    Rect const bar = Rect::from_size(300, 800, 520, 36);
    // 20 points at 96 dpi: 26 pixels; the lyric is 2 x 26 + ydis 6 + 4 high.
    int const pixels = desk_lyric_pixel_height(20, 96, 1000);
    EXPECT_EQ(pixels, 26);
    auto const left = place_desk_lyric(bar, 250, pixels, 6, one_screen);
    EXPECT_EQ(left.bar, bar);
    EXPECT_EQ(left.desk, (Rect { 300, 800 - 62, 300 + 1066, 800 }));
    auto const right = place_desk_lyric(bar, 251, pixels, 6, one_screen);
    EXPECT_EQ(right.desk.right, bar.right);
    EXPECT_EQ(right.desk.left, 0) << "two thirds of the screen do not fit left of the bar's right edge";
    EXPECT_EQ(right.desk.bottom, bar.top);

    // The bar right below the lyric, at the same edge.
    EXPECT_EQ(bar_below(left.desk, 250, bar_size), (Point { 300, 800 }));
    EXPECT_EQ(bar_below(right.desk, 251, bar_size), (Point { 300, 800 }));
}

TEST(DeskLyricPlacement, NothingIsPushedOffTheScreen)
{
    // A huge height is held to a sixth of the screen.
    EXPECT_EQ(desk_lyric_pixel_height(5000, 96, 1000), 166);
    EXPECT_EQ(desk_lyric_pixel_height(-3, 96, 1000), 1);
    // A bar near the top: the lyric would reach above the screen, so both come down.
    Rect const bar = Rect::from_size(300, 20, 520, 36);
    auto const placed = place_desk_lyric(bar, 250, 166, 0, one_screen);
    EXPECT_EQ(placed.desk.top, 0);
    EXPECT_EQ(placed.bar.top, 2 * 166 + 4);
    EXPECT_EQ(placed.desk.bottom, placed.bar.top);
}

class DeskStyleTest : public ::testing::Test {
protected:
    common::LanguageTable texts;
};

TEST_F(DeskStyleTest, AMissingKeyTakesTheLanguageDefaultAndTheSixKeysAreWrittenBack)
{
    auto const path = std::filesystem::path(::testing::TempDir()) / ("desk-style-" + std::to_string(getpid()) + ".ini");
    std::filesystem::remove(path);
    auto info = common::ProfileFile::from_text("[DESK_LYRICS_INFO]\r\nfontname=NanumGothic\r\nbackback=255\r\n"
                                               "backline=0\r\nforeback=65280\r\nforeline=16777215\r\narrange=1\r\n",
        path);
    auto const read = read_desk_lyric_style(info, texts);
    EXPECT_TRUE(read.written_back);
    EXPECT_EQ(read.style.font_face, "NanumGothic");
    EXPECT_EQ(read.style.background_color, 255u);
    EXPECT_EQ(read.style.foreground_color, 65280u);
    EXPECT_EQ(read.style.height, 20) << "sz_def_desk_font_height";
    auto const saved = common::ProfileFile::load(path);
    for (auto key : { "fontname", "backback", "backline", "foreback", "foreline", "height" })
        EXPECT_TRUE(saved.find("DESK_LYRICS_INFO", key)) << key;
    EXPECT_EQ(saved.read_int("DESK_LYRICS_INFO", "height"), 20);
    EXPECT_EQ(saved.read_int("DESK_LYRICS_INFO", "arrange"), 1) << "other keys stay";
    std::filesystem::remove(path);

    // Nothing missing: nothing written.
    auto const again = read_desk_lyric_style(info, texts);
    EXPECT_FALSE(again.written_back);
}

TEST_F(DeskStyleTest, AnEmptySectionGetsEveryDefault)
{
    auto info = common::ProfileFile::from_text("");
    auto const read = read_desk_lyric_style(info, texts);
    EXPECT_EQ(read.style.font_face, texts.text("sz_def_desk_font_name"));
    EXPECT_EQ(read.style.background_color, 16744448u);
    EXPECT_EQ(read.style.highlight_color, 0u);
    EXPECT_EQ(read.style.foreground_color, 16711935u);
    EXPECT_EQ(read.style.playing_color, 16777215u);
    // The sentinel itself reads as missing.
    auto sentinel = common::ProfileFile::from_text("[DESK_LYRICS_INFO]\r\nheight=16777300\r\n");
    EXPECT_EQ(read_desk_lyric_style(sentinel, texts).style.height, 20);
}

} // namespace
} // namespace velmora::lyricwindows
