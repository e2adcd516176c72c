#include "player/skin/spectrum_view.h"
#include "tests/player/skin/skin_fixture.h"

#include <gtest/gtest.h>
#include <limits>

namespace velmora::skin {
namespace {

using namespace fixture;

using Values = std::array<float, spectrum_value_count>;

TEST(SpectrumBars, BarsSpreadLogarithmicallyAndEachTakesAtLeastOneBin)
{
    SpectrumBars bars;
    bars.setup(40);
    EXPECT_EQ(bars.begin(0), 0);
    EXPECT_EQ(bars.end(0), 1) << "bar 0 is bin 0 alone";
    EXPECT_EQ(bars.end(20), 34) << "trunc(2 ^ (200 / 39))";
    EXPECT_EQ(bars.end(39), 1023) << "2 ^ 10 is limited to the last bin";
    for (int bar = 1; bar < 40; ++bar)
        EXPECT_GE(bars.end(bar), bars.begin(bar) + 1) << bar;
    // Early bars where the formula gives no new bin take exactly one.
    EXPECT_EQ(bars.end(1), 2);
    EXPECT_EQ(bars.end(2), 3);

    struct Case {
        int count;
        int bar;
        int end;
    };
    Case const cases[] = {
        { 2, 0, 1 }, { 2, 1, 1023 }, { 1, 0, 0 }, // no spacing: no bars
        { 0, 0, 0 }, { -3, 0, 0 }, { 1024, 1023, 1024 }, // a bar a bin at the top end
        { 5000, 1023, 1024 }, { 5000, 1024, 0 }, // past the last bin: not worked out
    };
    for (auto const& c : cases) {
        bars.setup(c.count);
        EXPECT_EQ(bars.end(c.bar), c.end) << c.count << " bars, bar " << c.bar;
    }
}

TEST(SpectrumBars, HeightFollowsTheRootOfTheEnergyWithinTheArea)
{
    struct Case {
        double sum;
        int bins;
        int height;
        int expected;
    };
    Case const cases[] = {
        { 0.0, 1, 28, 0 }, // silence: trunc(0) - 4 is limited to 0
        { 0.01, 1, 28, 0 },
        { 0.1, 1, 28, 10 }, // trunc(sqrt(0.1 / log10(11)) x 28 x 1.7) - 4
        { 1e30, 1, 28, 28 }, // loud: exactly the area's height
        { 1e30, 1000, 20, 20 },
        { 5.0, 0, 28, 0 },
        { 5.0, 3, 0, 0 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(spectrum_bar_height(c.sum, c.bins, c.height), c.expected) << c.sum << " over " << c.bins;
}

TEST(SpectrumBars, ValuesThatAreNoNumbersCountAsNothing)
{
    SpectrumBars bars;
    bars.setup(16);
    Values values {};
    values[0] = std::numeric_limits<float>::quiet_NaN();
    values[1] = std::numeric_limits<float>::infinity();
    values[2] = -std::numeric_limits<float>::infinity();
    values[3] = -5.0f;
    values[700] = std::numeric_limits<float>::max();
    std::array<int, 16> heights {};
    bars.heights(values, 28, heights);
    for (int bar = 0; bar < 15; ++bar)
        EXPECT_EQ(heights[static_cast<std::size_t>(bar)], 0) << bar;
    EXPECT_EQ(heights[15], 28) << "the largest finite value is loud, not broken";
}

// A spectrum picture: the background (one colour) at (0, 0), the lit bars (another) from x =
// 40, in a bitmap 80 x 20. The area is 40 x 20 with bars 4 wide and 1 apart.
struct SpectrumRig {
    static constexpr ColorRef background = rgb(10, 20, 30);
    static constexpr ColorRef lit = rgb(200, 100, 50);
    static constexpr ColorRef window = rgb(1, 2, 3);

    explicit SpectrumRig(int bars = 8, Rect area = { 100, 5, 140, 25 }, int startoffset = 0)
    {
        auto picture = cells({ background, lit }, 40, 20);
        auto made = control("SPECTRUM", "Vis", area, picture, 2, 40);
        made->thumbwidth = 4;
        made->distance = 1;
        made->widthcount = bars;
        made->startoffset = startoffset;
        spectrum = &list.append(std::move(made));
    }

    SkinControlList list;
    SkinControl* spectrum { nullptr };
    SpectrumView view;
};

TEST(SpectrumView, SilenceShowsTheBackgroundAndALoudBinAFullBar)
{
    SpectrumRig rig;
    rig.view.setup(rig.list, 1.0);
    ASSERT_TRUE(rig.view.present());
    Canvas canvas(300, 40, SpectrumRig::window);
    Values values {};

    rig.view.draw_frame(canvas.surface(), values, 300);
    for (int x = 100; x < 140; x += 3)
        for (int y = 5; y < 25; y += 4)
            ASSERT_EQ(canvas.at(x, y), SpectrumRig::background) << x << "," << y;
    EXPECT_EQ(canvas.at(99, 10), SpectrumRig::window) << "nothing beside the area";
    EXPECT_EQ(canvas.at(140, 10), SpectrumRig::window);

    // Bar 0 is bin 0 alone: loud there, it fills the area's height and nothing more.
    values[0] = 1000.0f;
    rig.view.draw_frame(canvas.surface(), values, 300);
    ASSERT_EQ(rig.view.bar_heights().size(), 8u);
    EXPECT_EQ(rig.view.bar_heights()[0], 20);
    for (int y = 5; y < 25; ++y) {
        EXPECT_EQ(canvas.at(100, y), SpectrumRig::lit) << y;
        EXPECT_EQ(canvas.at(103, y), SpectrumRig::lit) << y;
        EXPECT_EQ(canvas.at(104, y), SpectrumRig::background) << "the gap, " << y;
        EXPECT_EQ(canvas.at(105, y), SpectrumRig::background) << "bar 1, " << y;
    }
    EXPECT_EQ(canvas.at(100, 4), SpectrumRig::window) << "never above the area";

    // A middling bar grows from the bottom.
    values[0] = 0.1f; // 20 x 1.7 x 0.31 - 4: 6 pixels
    rig.view.draw_frame(canvas.surface(), values, 300);
    EXPECT_EQ(rig.view.bar_heights()[0], 6);
    EXPECT_EQ(canvas.at(101, 24), SpectrumRig::lit);
    EXPECT_EQ(canvas.at(101, 19), SpectrumRig::lit);
    EXPECT_EQ(canvas.at(101, 18), SpectrumRig::background);

    // Stopped: the background again.
    rig.view.clear(canvas.surface(), 300);
    EXPECT_EQ(canvas.at(101, 24), SpectrumRig::background);
    EXPECT_EQ(rig.view.frame().pixel(1, 19), platform::to_argb(SpectrumRig::background));
}

TEST(SpectrumView, FewerThanTwoBarsDrawTheBackgroundOnly)
{
    for (int bars : { 1, 0, -4 }) {
        SCOPED_TRACE(bars);
        SpectrumRig rig(bars);
        rig.view.setup(rig.list, 1.0);
        Canvas canvas(300, 40, SpectrumRig::window);
        Values loud;
        loud.fill(1000.0f);
        rig.view.draw_frame(canvas.surface(), loud, 300);
        EXPECT_TRUE(rig.view.bar_heights().empty());
        for (int x = 100; x < 140; x += 2)
            ASSERT_EQ(canvas.at(x, 24), SpectrumRig::background) << x;
    }
}

TEST(SpectrumView, AnAreaPastThePictureIsCutAndBarsPastTheAreaAreNotDrawn)
{
    // 200 pixels asked for, 80 in the bitmap; 64 bars of 5 pixels reach far past both.
    SpectrumRig rig(64, { 100, 5, 300, 60 });
    rig.view.setup(rig.list, 1.0);
    ASSERT_TRUE(rig.view.present());
    EXPECT_EQ(rig.view.area(300), (Rect { 100, 5, 180, 25 }));
    Canvas canvas(400, 80, SpectrumRig::window);
    Values loud;
    loud.fill(1000.0f);
    rig.view.draw_frame(canvas.surface(), loud, 400);
    EXPECT_EQ(canvas.at(101, 24), SpectrumRig::lit);
    EXPECT_EQ(canvas.at(101, 26), SpectrumRig::window) << "below the picture's height";
    EXPECT_EQ(canvas.at(181, 10), SpectrumRig::window) << "right of the picture's width";

    // A skin without the picture (image 1) has no spectrum.
    rig.spectrum->images.resize(1);
    rig.view.setup(rig.list, 1.0);
    EXPECT_FALSE(rig.view.present());
    rig.view.draw_frame(canvas.surface(), loud, 400); // draws nothing, and does not fail
}

TEST(SpectrumView, TheFirstBarStartsAtTheOffsetOrAfterThePictureAndRightAnchoredAreasCountFromTheEdge)
{
    // Without a start offset the bars start at image 1's width: all of them past this area.
    SpectrumRig unset(8, { 100, 5, 140, 25 }, offset_not_given);
    unset.view.setup(unset.list, 1.0);
    Canvas canvas(300, 40, SpectrumRig::window);
    Values loud;
    loud.fill(1000.0f);
    unset.view.draw_frame(canvas.surface(), loud, 300);
    EXPECT_EQ(canvas.at(101, 24), SpectrumRig::background);

    SpectrumRig offset(8, { 100, 5, 140, 25 }, 10);
    offset.view.setup(offset.list, 1.0);
    offset.view.draw_frame(canvas.surface(), loud, 300);
    EXPECT_EQ(canvas.at(109, 24), SpectrumRig::background);
    EXPECT_EQ(canvas.at(110, 24), SpectrumRig::lit);

    // In the mini window a negative x counts from the client area's right edge.
    SpectrumRig mini(8, Rect::from_size(-60, 5, 40, 20));
    mini.view.setup(mini.list, 1.0, SpectrumView::Anchor::Right);
    EXPECT_EQ(mini.view.area(300), Rect::from_size(240, 5, 40, 20));
    EXPECT_EQ(mini.view.area(500), Rect::from_size(440, 5, 40, 20));
    mini.view.draw_frame(canvas.surface(), loud, 300);
    EXPECT_EQ(canvas.at(241, 24), SpectrumRig::lit);
}

} // namespace
} // namespace velmora::skin
