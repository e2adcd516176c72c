// The desktop lyric on a real X display (label gui, under Xvfb): screenshots at two moments of a
// word-timed line show the sung colour covering more of it at the later one, a click where the
// letters are drawn reaches the window beneath, and without a compositor the window is cut to its
// letters and kept out of the task bar. Skips itself without a display.

#include "modules/TQS20/dispatch.h"
#include "modules/TQS20/lyric_display.h"
#include "tests/support/command_output.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace velmora::lyricdisplay {
namespace {

// The window under the lyric: a plain colour, and the presses it receives.
class Beneath final : public QWidget {
public:
    Beneath()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(20, 90, 40));
        setPalette(palette);
    }
    std::vector<QPoint> presses; // global positions

protected:
    void mousePressEvent(QMouseEvent* event) override { presses.push_back(event->globalPosition().toPoint()); }
};

struct Clock {
    double seconds { 0 };
    static void answer(void* context, std::int32_t event, TQSValue* arguments, std::int32_t count)
    {
        if (event == TQSEventPlayTime && count == 1) {
            arguments[0].kind = TQSValueDouble;
            arguments[0].real = static_cast<Clock*>(context)->seconds;
        }
    }
};

// Pixels of the screenshot near a colour, and where the rightmost of them lies.
struct Census {
    int count { 0 };
    int rightmost { -1 };
    int leftmost { 1 << 30 };
};

Census census(QImage const& shot, QColor wanted)
{
    Census found;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            QColor const pixel = shot.pixelColor(x, y);
            if (std::abs(pixel.red() - wanted.red()) + std::abs(pixel.green() - wanted.green())
                    + std::abs(pixel.blue() - wanted.blue())
                < 30) {
                ++found.count;
                found.rightmost = std::max(found.rightmost, x);
                found.leftmost = std::min(found.leftmost, x);
            }
        }
    return found;
}

class DisplayOnScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!std::getenv("DISPLAY"))
            return;
        static int argc = 1;
        static char name[] = "display-on-screen";
        static char* argv[] = { name, nullptr };
        static QApplication app(argc, argv);
    }

    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "a real-window test needs an X display (run it under xvfb-run)";
        m_shots = std::filesystem::path(::testing::TempDir()) / ("desk-lyric-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_shots);
    }

    std::int32_t call(std::int32_t id, std::vector<TQSValue> arguments)
    {
        return dispatch(
            display, id, TQSInvokeMethod, arguments.data(), static_cast<std::int32_t>(arguments.size()), nullptr);
    }
    static TQSValue number(int value)
    {
        TQSValue v {};
        v.kind = TQSValueLong;
        v.integer = value;
        return v;
    }
    static TQSValue text(char const* value)
    {
        TQSValue v {};
        v.kind = TQSValueText;
        v.text = value;
        return v;
    }
    static TQSValue bytes(void const* data, std::size_t length)
    {
        TQSValue v {};
        v.kind = TQSValueBytes;
        v.bytes = data;
        v.length = static_cast<std::int32_t>(length);
        return v;
    }

    // One word-timed line of four words over two seconds, and a second line after it.
    void feed_and_show(QRect place)
    {
        static constexpr std::string_view lyric = "TQS_SYNC 1.0.0.0\r\nTitle=T\r\n"
                                                  "[00:01:000][00:01:500]노래[00:00:000][00:00:000] "
                                                  "[00:01:500][00:02:000]하는[00:00:000][00:00:000] "
                                                  "[00:02:000][00:02:500]밤의[00:00:000][00:00:000] "
                                                  "[00:02:500][00:03:000]Velmora\r\n"
                                                  "[00:04:000][00:05:000]다음 줄\r\n";
        unsigned char token[TQS_TOKEN_CAPACITY];
        std::int32_t const length = TQSMakeCommandToken("SetTQSData", token, TQS_TOKEN_CAPACITY);
        ASSERT_EQ(call(TQSFontFace, { text("NanumGothic") }), TQSDone);
        ASSERT_EQ(call(TQSFontHeight, { number(30) }), TQSDone);
        ASSERT_EQ(call(TQSUnsungFill, { number(0), number(0), number(255) }), TQSDone);
        ASSERT_EQ(call(TQSUnsungOutline, { number(0), number(0), number(0) }), TQSDone);
        ASSERT_EQ(call(TQSSungFill, { number(255), number(0), number(255) }), TQSDone);
        ASSERT_EQ(call(TQSSungOutline, { number(255), number(255), number(255) }), TQSDone);
        ASSERT_EQ(call(TQSSongTexts, { text("Singer"), text("Song"), text("") }), TQSDone);
        ASSERT_EQ(call(TQSLyricData,
                      { bytes(lyric.data(), lyric.size()), number(static_cast<int>(lyric.size())), number(0), number(2),
                          bytes(token, static_cast<std::size_t>(length)) }),
            TQSDone);
        ASSERT_EQ(call(TQSShowLyric, {}), TQSDone);
        ASSERT_EQ(
            call(TQSPlace, { number(place.x()), number(place.y()), number(place.width()), number(place.height()) }),
            TQSDone);
        ASSERT_EQ(call(TQSShow, { number(1) }), TQSDone);
        ASSERT_NE(display.window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(display.window()));
    }

    // The screen where the display stands, once the frame for this time has been drawn.
    QImage shot_at(double seconds, std::string const& name)
    {
        clock.seconds = seconds;
        display.frame();
        QTest::qWait(150);
        QRect const area = display.window()->geometry();
        QImage shot = QGuiApplication::primaryScreen()
                          ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
        shot.save(QString::fromStdString((m_shots / name).string()));
        return shot;
    }

    Clock clock;
    LyricDisplay display { &Clock::answer, &clock };
    std::filesystem::path m_shots;
};

TEST_F(DisplayOnScreen, TheSungColourSweepsOnAndTheRestKeepsTheUnsungColours)
{
    Beneath beneath;
    beneath.setGeometry(40, 40, 1000, 320);
    beneath.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath));
    feed_and_show(QRect(60, 100, 900, 200));

    QColor const sung(255, 0, 255);
    QColor const unsung(0, 0, 255);
    QImage const early = shot_at(1.25, "early.png"); // half of the first word
    QImage const later = shot_at(2.25, "later.png"); // half of the third word
    auto const early_sung = census(early, sung);
    auto const later_sung = census(later, sung);
    auto const early_unsung = census(early, unsung);
    auto const later_unsung = census(later, unsung);
    EXPECT_GT(early_sung.count, 0) << "the first word is being sung";
    EXPECT_GT(later_sung.count, early_sung.count * 2) << "more is sung later";
    EXPECT_LT(later_unsung.count, early_unsung.count);
    // The sung colour lies left of the unsung one: left of the edge sung, right of it unsung.
    EXPECT_GT(early_unsung.rightmost, early_sung.rightmost);
    EXPECT_GT(later_sung.rightmost, early_sung.rightmost);
    EXPECT_GT(later_unsung.count, 0) << "the last word waits in the unsung colours";

    // The whole line, then the next line current.
    auto const done = census(shot_at(3.1, "sung.png"), unsung);
    EXPECT_GT(done.count, 0) << "the next line below waits unsung";
    EXPECT_EQ(display.shown_line(), 0);
    shot_at(3.9, "next.png");
    EXPECT_EQ(display.shown_line(), 1);
}

TEST_F(DisplayOnScreen, AClickOnTheLettersReachesTheWindowBeneath)
{
    Beneath beneath;
    beneath.setGeometry(40, 40, 1000, 320);
    beneath.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath));
    feed_and_show(QRect(60, 100, 900, 200));
    QImage const shot = shot_at(1.25, "click.png");

    // A point on a letter: a pixel of the unsung fill.
    QPoint letter(-1, -1);
    for (int y = 0; y < shot.height() && letter.x() < 0; ++y)
        for (int x = 0; x < shot.width() && letter.x() < 0; ++x)
            if (shot.pixelColor(x, y) == QColor(0, 0, 255))
                letter = QPoint(x, y);
    ASSERT_GE(letter.x(), 0) << "the lyric is on the screen";
    QPoint const global = display.window()->geometry().topLeft() + letter;
    auto const clicked = test::run_command(
        "xdotool mousemove --sync " + std::to_string(global.x()) + " " + std::to_string(global.y()) + " click 1");
    ASSERT_EQ(clicked.exit_code, 0) << clicked.output;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !beneath.presses.empty(); }, 3000))
        << "the click passed through the lyric";
    EXPECT_EQ(beneath.presses.front(), global);
}

TEST_F(DisplayOnScreen, WithoutACompositorTheWindowIsCutToItsLettersAndStaysOutOfTheTaskBar)
{
    Beneath beneath;
    beneath.setGeometry(40, 40, 1000, 320);
    beneath.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath));
    feed_and_show(QRect(60, 100, 900, 200));
    QImage const shot = shot_at(1.25, "shaped.png");
    ASSERT_EQ(display.drawing(), 2) << "Xvfb runs no compositor";
    auto* window = display.window();
    EXPECT_FALSE(window->mask().isEmpty());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Between and around the letters the window beneath shows.
    auto const beneath_colour = census(shot, QColor(20, 90, 40));
    EXPECT_GT(beneath_colour.count, shot.width() * shot.height() / 3);

    // Nothing to show (no lyric, no song): nothing of the window is seen at all.
    ASSERT_EQ(call(TQSSongTexts, { text(""), text(""), text("") }), TQSDone);
    ASSERT_EQ(call(TQSShowLyric, {}), TQSDone);
    QImage const empty = shot_at(1.5, "empty.png");
    EXPECT_EQ(census(empty, QColor(20, 90, 40)).count, empty.width() * empty.height());

    auto const state = test::run_command("xprop -id " + std::to_string(window->winId()) + " _NET_WM_STATE");
    EXPECT_NE(state.output.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << state.output;
    auto const type = test::run_command("xprop -id " + std::to_string(window->winId()) + " _NET_WM_WINDOW_TYPE");
    EXPECT_NE(type.output.find("= _NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos) << type.output;
}

} // namespace
} // namespace velmora::lyricdisplay
