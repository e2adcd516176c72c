#include "platform/gui/window_ops.h"
#include "player/skin/marquee_text.h"
#include "player/skin/strip_ticker.h"
#include "tests/platform/gui/gui_fixture.h"
#include "tests/player/skin/skin_fixture.h"

#include <QFontMetricsF>

namespace velmora::skin {
namespace {

using namespace fixture;

// A strip over a 40 x 20 background of one colour, and ticks drawn on a canvas.
class Marquee : public platform::fixture::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        strip.set_font(make_font("DejaVu Sans", 14, 400), rgb(255, 255, 255));
        background = cells({ background_colour }, 40, 20);
    }
    int width_of(std::string_view text)
    {
        MarqueeText probe;
        probe.set_font(make_font("DejaVu Sans", 14, 400), rgb(255, 255, 255));
        probe.set_text(text, 0, 0);
        return probe.text_width();
    }
    void place(int area_width) { strip.set_background(background.get(), Rect::from_size(10, 5, area_width, 20), 1024); }

    MarqueeText strip;
    ColorRef background_colour = rgb(20, 30, 40);
    std::shared_ptr<platform::Bitmap const> background;
};

TEST_F(Marquee, UntimedTextLoopsOnePixelPerTickAndWraps)
{
    std::string text = "A line that is much longer than the strip";
    place(60);
    strip.set_text(text, 0, 0);
    EXPECT_FALSE(strip.is_timed());
    EXPECT_EQ(strip.step(), 1);
    ASSERT_GT(strip.text_width(), 60);
    Canvas canvas(200, 40);
    int loop = strip.text_width() + MarqueeText::gap;
    for (int tick = 0; tick < loop - 1; ++tick)
        strip.tick(canvas.surface());
    EXPECT_EQ(strip.offset(), loop - 1);
    strip.tick(canvas.surface());
    EXPECT_EQ(strip.offset(), 0); // the repeated copy makes the loop seamless
}

TEST_F(Marquee, TextExactlyAsWideAsTheAreaScrollsAndNarrowerTextStands)
{
    std::string text = "Exactly";
    place(width_of(text));
    strip.set_text(text, 0, 0);
    Canvas canvas(200, 40);
    strip.tick(canvas.surface());
    EXPECT_EQ(strip.offset(), 1);

    place(width_of(text) + 1);
    strip.set_text(text, 0, 0);
    strip.tick(canvas.surface());
    strip.tick(canvas.surface());
    EXPECT_EQ(strip.offset(), 0);
    // Only the text's own width is copied: what lies beyond it is left as it was.
    EXPECT_EQ(canvas.at(10 + width_of(text), 15), rgb(1, 2, 3));
}

TEST_F(Marquee, TimedLineWaitsAQuarterThenScrollsItsOverflowOut)
{
    std::string text = "A lyric line that needs to scroll across the strip";
    place(80);
    int width = width_of(text);
    // 4 seconds: divisor trunc(0.00075 x 4000) = 3.
    strip.set_text(text, 10'000, 14'000);
    ASSERT_TRUE(strip.is_timed());
    EXPECT_EQ(strip.step(), 1 + static_cast<int>(0.2 * (width - 80) / 3));
    Canvas canvas(200, 40);
    for (int tick = 0; tick <= 5; ++tick) { // elapsed 0 .. 1000: a quarter of 4000
        strip.tick(canvas.surface());
        EXPECT_EQ(strip.offset(), 0) << tick;
    }
    strip.tick(canvas.surface());
    EXPECT_EQ(strip.offset(), strip.step());
    for (int tick = 0; tick < 40; ++tick)
        strip.tick(canvas.surface());
    // It stops at the end of its overflow (by less than a step past it) or at the end of the line.
    EXPECT_LT(strip.offset(), width - 80 + strip.step());
    EXPECT_EQ(strip.elapsed(), 4000 + MarqueeText::tick_ms); // stops counting after the line's end

    // A timed line of one second divides by trunc(0.75) = 0: the step is 1.
    strip.set_text(text, 1000, 2000);
    EXPECT_EQ(strip.step(), 1);
    // A line that ends before it starts never scrolls.
    strip.set_text(text, 5000, 4000);
    for (int tick = 0; tick < 10; ++tick)
        strip.tick(canvas.surface());
    EXPECT_EQ(strip.offset(), 0);
}

TEST_F(Marquee, StartStopAndResetDriveTheTicker)
{
    std::vector<bool> ticker;
    strip.set_ticker([&](bool run) { ticker.push_back(run); });
    place(60);
    strip.set_text("x", 0, 0);
    strip.start();
    strip.start();
    EXPECT_TRUE(strip.is_running());
    Canvas canvas(200, 40);
    strip.stop(&canvas.surface());
    EXPECT_EQ(ticker, (std::vector<bool> { true, false }));
    EXPECT_EQ(canvas.at(12, 8), background_colour); // stop restores the area
    std::string long_text(600, 'x');
    strip.set_text(long_text, 0, 0);
    EXPECT_EQ(strip.text().size(), MarqueeText::text_capacity - 1);
    strip.set_background(nullptr, {}, 1024);
    strip.tick(canvas.surface()); // no background: nothing to draw, no crash
}

// A repaint shows the strip as it stands: its text while it runs, the background once stopped.
TEST_F(Marquee, ARepaintShowsTheTextWhileStartedAndTheBackgroundOnceStopped)
{
    place(60);
    strip.set_text("WWW", 0, 0);
    auto inked = [&](Canvas& canvas) {
        int count = 0;
        for (int y = 5; y < 25; ++y)
            for (int x = 10; x < 70; ++x)
                count += canvas.at(x, y) != background_colour;
        return count;
    };
    strip.start();
    Canvas running(200, 40);
    strip.paint(running.surface());
    EXPECT_GT(inked(running), 0);
    strip.stop(nullptr);
    Canvas stopped(200, 40);
    strip.paint(stopped.surface());
    EXPECT_EQ(inked(stopped), 0);
}

TEST_F(Marquee, FontHeightsArePositiveCellsOrNegativeCharacterSizes)
{
    QFont cell = make_font("DejaVu Sans", 20, 700);
    QFontMetricsF metrics(cell);
    EXPECT_NEAR(metrics.ascent() + metrics.descent(), 20, 1.5);
    EXPECT_EQ(cell.weight(), QFont::Bold);
    EXPECT_EQ(make_font("DejaVu Sans", -20, 0).pixelSize(), 20);
}

TEST_F(Marquee, TicksComeFromTheWindowsTimerAndAreDrawnOnItsThread)
{
    std::unique_ptr<StripTicker> ticker;
    auto window = platform::create_window({ "StripWindow", "strip", 0,
        [&](platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam) {
            if (ticker)
                ticker->handle(message, wparam);
            return platform::LResult(0);
        },
        true });
    platform::move_window(window, { 0, 0, 100, 40 });
    platform::set_window_visible(window, true);
    ticker = std::make_unique<StripTicker>(window, strip);
    place(60);
    strip.set_text("A line that is much longer than the strip", 0, 0);
    strip.start();
    ASSERT_TRUE(run_until([&] { return strip.offset() >= 3; }));
    EXPECT_NE(platform::from_argb(platform::window_face(window).pixel(12, 8)), rgb(0, 0, 0)); // drawn on the window
    strip.stop(nullptr);
    int stopped_at = strip.offset();
    run_until([] { return false; }, std::chrono::milliseconds(450));
    EXPECT_EQ(strip.offset(), stopped_at);
    ticker.reset();
    platform::destroy_window(window);
}

} // namespace
} // namespace velmora::skin
