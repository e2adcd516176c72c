/*
 * Tests the mini bar's placement. saved_mini_rect reads a [MINI_POS] section into a rectangle
 * raised to the face's minimum, and first_mini_rect places the bar centred on a previous rectangle
 * and pulls it onto one of the given screens. Each test is a table of inputs and expected
 * rectangles. Rect braces hold left, top, right and bottom, and from_size takes a corner and a
 * size.
 */
#include "player/miniwindow/mini_placement.h"

#include <gtest/gtest.h>

namespace velmora::miniwindow {
namespace {

constexpr Size minimum { 640, 40 };
constexpr Rect primary { 0, 0, 1600, 1000 };
constexpr Rect second { 1600, 0, 2880, 1024 };

TEST(MiniPlacement, TheSavedRectangleIsRaisedToTheFacesMinimum)
{
    struct Case {
        char const* what;
        char const* ini;
        std::optional<Rect> rect;
    };
    // Without xpos and ypos there is no rectangle, and a missing size takes the minimum. Absurd
    // numbers are clamped: the corner to ±1,000,000, the width to 16,384, and a negative height up
    // to the minimum 40.
    Case const cases[] = {
        { "as saved", "[MINI_POS]\nxpos=100\nypos=50\nwidth=900\nheight=40\n", Rect::from_size(100, 50, 900, 40) },
        { "narrower than the face", "[MINI_POS]\nxpos=100\nypos=50\nwidth=300\nheight=40\n",
            Rect::from_size(100, 50, 640, 40) },
        { "no width, no height", "[MINI_POS]\nxpos=-20\nypos=7\n", Rect::from_size(-20, 7, 640, 40) },
        { "no position", "[MINI_POS]\nwidth=900\nheight=40\n", std::nullopt },
        { "no section", "[MAIN_POS]\nxpos=1\nypos=2\n", std::nullopt },
        { "absurd numbers", "[MINI_POS]\nxpos=2147483647\nypos=-2147483647\nwidth=2147483647\nheight=-5\n",
            Rect::from_size(1'000'000, -1'000'000, 16'384, 40) },
    };
    for (auto const& c : cases)
        EXPECT_EQ(saved_mini_rect(common::ProfileFile::from_text(c.ini), minimum), c.rect) << c.what;
}

TEST(MiniPlacement, TheBarIsCentredOnItsPreviousRectangleAndBroughtBackOntoAScreen)
{
    Rect const screens[] = { primary, second };
    struct Case {
        char const* what;
        Rect previous;
        Previous from;
        Rect placed;
    };
    auto const saved = Previous::Saved;
    auto const main = Previous::MainWindow;
    // Over the main window the bar takes the minimum size, centred on it: 500+210=710 and
    // 300+90=390 are the centre, and taking off half of 640 by 40 gives 390, 370. At the screen's
    // edge that corner would be -90, 1030 and moves to 0, 960. On the second screen, 2390 would
    // end past 2880, so it becomes 2880-640=2240.
    Case const cases[] = {
        { "saved bar: where it was", Rect::from_size(100, 50, 900, 40), saved, Rect::from_size(100, 50, 900, 40) },
        { "on the second screen", Rect::from_size(2000, 500, 700, 40), saved, Rect::from_size(2000, 500, 700, 40) },
        { "off every screen, right", Rect::from_size(5000, 300, 700, 40), saved, Rect::from_size(900, 300, 700, 40) },
        { "off every screen, above", Rect::from_size(100, -400, 700, 40), saved, Rect::from_size(100, 0, 700, 40) },
        { "only 10 pixels showing", Rect::from_size(-690, 300, 700, 40), saved, Rect::from_size(0, 300, 700, 40) },
        { "48 pixels showing: reachable", Rect::from_size(-652, 300, 700, 40), saved,
            Rect::from_size(-652, 300, 700, 40) },
        { "wider than the screen", Rect::from_size(-9000, 5000, 2000, 40), saved, Rect::from_size(0, 960, 2000, 40) },
        { "over the main window", Rect::from_size(500, 300, 420, 180), main, Rect::from_size(390, 370, 640, 40) },
        { "over a main window at the screen's edge: wholly on it", Rect::from_size(20, 960, 420, 180), main,
            Rect::from_size(0, 960, 640, 40) },
        { "over a main window on the second screen", Rect::from_size(2500, 100, 420, 180), main,
            Rect::from_size(2240, 170, 640, 40) },
    };
    for (auto const& c : cases)
        EXPECT_EQ(first_mini_rect(c.previous, c.from, minimum, { 0, 40 }, screens), c.placed) << c.what;
    // Without any screen known the bar stays where it was put.
    EXPECT_EQ(first_mini_rect(Rect::from_size(5000, 300, 700, 40), saved, minimum, { 0, 40 }, {}),
        Rect::from_size(5000, 300, 700, 40));
}

} // namespace
} // namespace velmora::miniwindow
