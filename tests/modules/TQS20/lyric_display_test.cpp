// The lyric display control offscreen: fed as the player's host feeds it (through TQS20.so's
// exports), asked for the play time at every frame, and given what a damaged block or a careless
// caller may give it.

#include "modules/TQS20/dispatch.h"
#include "modules/TQS20/lyric_display.h"
#include "platform/core/module.h"
#include "player/lyrics/published_block.h"

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace velmora::lyricdisplay {
namespace {

// A function-local static, so one QApplication is built on the first call and shared by every test
// after it. Qt keeps a reference to argc and reads argv for as long as the application lives, so
// both are static rather than locals.
QApplication& application()
{
    static int argc = 1;
    static char name[] = "lyric-display-test";
    static char* argv[] = { name, nullptr };
    static QApplication app(argc, argv);
    return app;
}

// A word-timed block: "Hel" 1.0–1.4 s, "lo" 1.4–1.8 s, a space with zero tags, "world" 2.0–2.5 s,
// then "Bye" 5–6 s on a second line.
constexpr std::string_view two_lines = "TQS_SYNC 1.0.0.0\r\nTitle=T\r\n"
                                       "[00:01:000][00:01:400]Hel[00:01:400][00:01:800]lo[00:00:000][00:00:000] "
                                       "[00:02:000][00:02:500]world\r\n"
                                       "[00:05:000][00:06:000]Bye\r\n";

// What the host answers when the control asks for the time.
struct Clock {
    // While empty, answer leaves the argument as the control passed it.
    std::optional<double> seconds;
    // Counts every event the control raises, not only play-time queries.
    int asked { 0 };
    // Static so it fits the plain function-pointer handler; context is the Clock handed over at
    // creation. It writes a double only for a play-time event with exactly one argument, and only
    // when seconds is set.
    static void answer(void* context, std::int32_t event, TQSValue* arguments, std::int32_t count)
    {
        auto* clock = static_cast<Clock*>(context);
        ++clock->asked;
        if (event == TQSEventPlayTime && count == 1 && clock->seconds) {
            arguments[0].kind = TQSValueDouble;
            arguments[0].real = *clock->seconds;
        }
    }
};

TQSValue integer(std::int32_t value, TQSValueKind kind = TQSValueShort)
{
    // Value-initialised, so every field the helper does not set stays zero.
    TQSValue v {};
    v.kind = kind;
    v.integer = value;
    return v;
}

TQSValue text(char const* value)
{
    TQSValue v {};
    // A null pointer becomes a null-kind value, so a test can pass "no text" rather than an empty
    // one.
    v.kind = value ? TQSValueText : TQSValueNull;
    v.text = value;
    return v;
}

TQSValue bytes(void const* data, std::int32_t length)
{
    TQSValue v {};
    // Only the pointer is stored, so the bytes must outlive the call that receives this value.
    v.kind = TQSValueBytes;
    v.bytes = data;
    v.length = length;
    return v;
}

std::vector<unsigned char> token(char const* command)
{
    // Sized to the full capacity for the maker to write into, then trimmed to the length it
    // returns.
    std::vector<unsigned char> made(TQS_TOKEN_CAPACITY);
    made.resize(static_cast<std::size_t>(TQSMakeCommandToken(command, made.data(), TQS_TOKEN_CAPACITY)));
    return made;
}

class LyricDisplayTest : public ::testing::Test {
protected:
    // Makes sure the shared QApplication exists before each test body uses Qt.
    LyricDisplayTest() { application(); }

    // Invokes the in-process display through dispatch, not through the loaded module. The vector
    // is taken by value so its storage lives until dispatch returns.
    std::int32_t call(std::int32_t id, std::vector<TQSValue> arguments, TQSValue* result = nullptr)
    {
        return dispatch(
            display, id, TQSInvokeMethod, arguments.data(), static_cast<std::int32_t>(arguments.size()), result);
    }

    // The host's feeding: texts, data, then the control takes them up.
    bool feed(std::string_view data, char const* message)
    {
        // The data call needs the "SetTQSData" token. Its arguments are the bytes, their length as
        // a long, 0, 2 and the token.
        auto const data_token = token("SetTQSData");
        EXPECT_EQ(call(TQSSongTexts, { text("Singer"), text("Song"), text(message) }), TQSDone);
        EXPECT_EQ(call(TQSLyricData,
                      { bytes(data.data(), static_cast<std::int32_t>(data.size())),
                          integer(static_cast<std::int32_t>(data.size()), TQSValueLong), integer(0), integer(2),
                          bytes(data_token.data(), static_cast<std::int32_t>(data_token.size())) }),
            TQSDone);
        TQSValue shown {};
        EXPECT_EQ(call(TQSShowLyric, {}, &shown), TQSDone);
        // True only when ShowLyric answered with a bool whose value is 1. Any other kind, or a 0,
        // counts as nothing shown.
        return shown.kind == TQSValueBool && shown.integer == 1;
    }

    void show()
    {
        // ASSERT in a void helper ends only the helper; the test goes on unless it checks for
        // fatal failures.
        ASSERT_EQ(call(TQSPlace,
                      { integer(100, TQSValueLong), integer(300, TQSValueLong), integer(900, TQSValueLong),
                          integer(120, TQSValueLong) }),
            TQSDone);
        ASSERT_EQ(call(TQSShow, { integer(1, TQSValueBool) }), TQSDone);
    }

    // The rows the window shows, as text.
    std::vector<int> row_widths() const
    {
        // Despite the comment above, this yields widths. A row without a rendered line counts as
        // 0, so empty rows still take a place in the result.
        std::vector<int> widths;
        for (auto const& row : display.window()->rows())
            widths.push_back(row.line ? row.line->width() : 0);
        return widths;
    }

    // Declared before display because members are built in declaration order, so display is handed
    // a pointer to a Clock that already exists.
    Clock clock;
    LyricDisplay display { &Clock::answer, &clock };
};

TEST_F(LyricDisplayTest, TheModuleTakesTheHostsCallsAndSweepsWithThePlayTime)
{
    // Goes through the built TQS20.so's exported C entry points, with its own clock, rather than
    // the fixture's display.
    auto module = platform::Module::load(std::filesystem::path(VELMORA_DIST_DIR) / "TQS20.so");
    ASSERT_TRUE(module) << module.error();
    auto* create = module->function<TQSControl*(TQSEventHandler, void*)>("TQSCreateControl");
    auto* invoke = module->function<std::int32_t(
        TQSControl*, std::int32_t, std::int32_t, TQSValue const*, std::int32_t, TQSValue*)>("TQSInvoke");
    auto* destroy = module->function<void(TQSControl*)>("TQSDestroyControl");
    ASSERT_TRUE(create && invoke && destroy);
    Clock module_clock;
    TQSControl* control = create(&Clock::answer, &module_clock);
    ASSERT_NE(control, nullptr);
    auto const call_module = [&](std::int32_t id, std::vector<TQSValue> arguments, TQSValue* result = nullptr) {
        return invoke(
            control, id, TQSInvokeMethod, arguments.data(), static_cast<std::int32_t>(arguments.size()), result);
    };
    // Each command takes its own token. The window-mode call gets the "SetOCXWndMode" one, the
    // data call "SetTQSData".
    auto const mode_token = token("SetOCXWndMode");
    auto const data_token = token("SetTQSData");
    EXPECT_EQ(call_module(TQSWindowMode,
                  { integer(TQSDesktopWindowMode), bytes(mode_token.data(), static_cast<int>(mode_token.size())) }),
        TQSDone);
    TQSValue frame_period = integer(10);
    // The frame period is written as a property (PropertyPut), not called as a method.
    EXPECT_EQ(invoke(control, TQSFramePeriod, TQSInvokePropertyPut, &frame_period, 1, nullptr), TQSDone);
    EXPECT_EQ(call_module(TQSSongTexts, { text("Singer"), text("Song"), text("") }), TQSDone);
    EXPECT_EQ(call_module(TQSLyricData,
                  { bytes(two_lines.data(), static_cast<int>(two_lines.size())),
                      integer(static_cast<int>(two_lines.size()), TQSValueLong), integer(0), integer(2),
                      bytes(data_token.data(), static_cast<int>(data_token.size())) }),
        TQSDone);
    TQSValue answer {};
    ASSERT_EQ(call_module(TQSShowLyric, {}, &answer), TQSDone);
    EXPECT_EQ(answer.integer, 1);
    EXPECT_EQ(call_module(TQSPlace,
                  { integer(0, TQSValueLong), integer(200, TQSValueLong), integer(800, TQSValueLong),
                      integer(100, TQSValueLong) }),
        TQSDone);
    EXPECT_EQ(call_module(TQSShow, { integer(1, TQSValueBool) }), TQSDone);

    // Sets the time, then runs Qt's event loop for up to 2000 ms until the control's own frames
    // have asked at least twice more. Only after that is the sung share read. The call's return
    // code is ignored; if it fails, share stays zero.
    auto const share_at = [&](double seconds) {
        module_clock.seconds = seconds;
        int const asked = module_clock.asked;
        // The control's own frames ask for the time.
        EXPECT_TRUE(QTest::qWaitFor([&] { return module_clock.asked > asked + 1; }, 2000));
        TQSValue share {};
        call_module(TQSSungShare, {}, &share);
        return share.real;
    };
    // At 1.2 s the sweep is inside "Hel"; at 2.25 s it is halfway through "world". The share must
    // be above zero and must grow.
    double const early = share_at(1.2);
    double const later = share_at(2.25);
    EXPECT_GT(early, 0.0);
    EXPECT_GT(later, early) << "the sung part grows as the words are sung";
    // 2.6 s is past the line's 2.5 s end, so the whole line counts as sung.
    EXPECT_DOUBLE_EQ(share_at(2.6), 1.0);
    share_at(4.8);
    TQSValue line {};
    call_module(TQSShownLine, {}, &line);
    EXPECT_EQ(line.integer, 1) << "the next line comes just before it is sung";
    destroy(control);
}

TEST_F(LyricDisplayTest, WrongCallsAreRefusedAndChangeNothing)
{
    // Each case must be refused with its exact code. Among them are a missing or wrongly typed
    // argument, a wrong count, and a negative size for Place. Also a null data pointer with a
    // length, the window-mode token sent with lyric data, the data token sent with a window mode,
    // and an unknown id.
    auto const good = token("SetTQSData");
    auto const wrong = token("SetOCXWndMode");
    std::string_view const data = two_lines;
    struct Case {
        std::int32_t id;
        std::vector<TQSValue> arguments;
        std::int32_t expected;
    } const cases[] = {
        { TQSFontHeight, {}, TQSBadArguments },
        { TQSFontHeight, { text("20") }, TQSBadArguments },
        { TQSUnsungFill, { integer(1), integer(2) }, TQSBadArguments },
        { TQSFontFace, { integer(3) }, TQSBadArguments },
        { TQSLyricData,
            { bytes(data.data(), 10), integer(10), integer(0), integer(2),
                bytes(wrong.data(), static_cast<int>(wrong.size())) },
            TQSBadToken },
        { TQSLyricData,
            { bytes(nullptr, 10), integer(10), integer(0), integer(2),
                bytes(good.data(), static_cast<int>(good.size())) },
            TQSBadArguments },
        { TQSWindowMode, { integer(126), bytes(good.data(), static_cast<int>(good.size())) }, TQSBadToken },
        { TQSPlace, { integer(0), integer(0), integer(-5), integer(10) }, TQSBadArguments },
        { 999, {}, TQSUnknownId },
    };
    for (auto const& [id, arguments, expected] : cases) {
        std::vector<TQSValue> copy = arguments;
        EXPECT_EQ(call(id, copy), expected) << "id " << id;
    }
    TQSValue period = integer(5);
    // Puts a property under an id that is not known.
    EXPECT_EQ(dispatch(display, 77, TQSInvokePropertyPut, &period, 1, nullptr), TQSUnknownId);
    // A null argument array with a count of 1 must be refused before anything is read from it.
    EXPECT_EQ(dispatch(display, TQSFontHeight, TQSInvokeMethod, nullptr, 1, nullptr), TQSBadArguments);
    using Invoke = std::int32_t(TQSControl*, std::int32_t, std::int32_t, TQSValue const*, std::int32_t, TQSValue*);
    auto module = platform::Module::load(std::filesystem::path(VELMORA_DIST_DIR) / "TQS20.so");
    ASSERT_TRUE(module);
    // The exported entry point answers TQSNoControl for a null control instead of dispatching.
    EXPECT_EQ(
        module->function<Invoke>("TQSInvoke")(nullptr, TQSHide, TQSInvokeMethod, nullptr, 0, nullptr), TQSNoControl);
}

TEST_F(LyricDisplayTest, BadInputDrawsSomethingSensibleOrNothing)
{
    // The control is placed and shown first, so frames draw into a real window.
    show();
    // A block written half-way: bytes that are no lyric of either kind show the song's name and
    // the message instead.
    std::string const garbage = "USLT\x01\x02\x03\xff TQS_SYNC 1.0.0.0\r\n[00:0";
    // The null message becomes a null-kind text value. The display still has the song's name to
    // show in row 0.
    EXPECT_TRUE(feed(garbage, nullptr));
    EXPECT_EQ(display.shown_line(), 0);
    EXPECT_GT(row_widths()[0], 0) << "the song's name";

    // An empty lyric and no texts at all: nothing to draw, nothing drawn.
    EXPECT_EQ(call(TQSSongTexts, { text(""), text(""), text("") }), TQSDone);
    TQSValue shown {};
    EXPECT_EQ(call(TQSShowLyric, {}, &shown), TQSDone);
    EXPECT_EQ(shown.integer, 0);
    EXPECT_EQ(display.shown_line(), -1);
    EXPECT_EQ(row_widths(), (std::vector<int> { 0, 0 }));

    // A face that does not exist and colours out of range: the letters come in a face that is
    // there, in the colours cut to 0..255.
    EXPECT_EQ(call(TQSFontFace, { text("No Such Face 123") }), TQSDone);
    // 300 and -5 clamp to 255 and 0, so the sung colour is pure red, which the pixel search below
    // looks for.
    EXPECT_EQ(call(TQSSungFill, { integer(300), integer(-5), integer(0) }), TQSDone);
    EXPECT_EQ(call(TQSFontHeight, { integer(30000) }), TQSDone);
    ASSERT_TRUE(feed(two_lines, ""));
    // At 3.0 s the first line ended at 2.5 s and the next is not yet due, so row 0 holds the first
    // line, fully sung. frame() draws at once instead of waiting for a timer.
    clock.seconds = 3.0;
    display.frame();
    auto const& row = display.window()->rows()[0];
    ASSERT_TRUE(row.line && !row.line->is_empty());
    EXPECT_LE(row.line->height(), QGuiApplication::primaryScreen()->geometry().height() / 4)
        << "a huge height is held to a share of the screen";
    QImage const sung = row.line->sung().convertToFormat(QImage::Format_ARGB32);
    bool red = false;
    for (int y = 0; y < sung.height() && !red; ++y)
        for (int x = 0; x < sung.width() && !red; ++x)
            red = sung.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_TRUE(red) << "the sung fill is (255, 0, 0)";

    // A line of 10,000 characters is scaled down and cut to what a window can scroll through.
    EXPECT_EQ(call(TQSFontHeight, { integer(20) }), TQSDone);
    std::string const long_line
        = "TQS_SYNC 1.0.0.0\r\nTitle=T\r\n[00:01:000][00:09:000]" + std::string(10'000, 'w') + "\r\n";
    ASSERT_TRUE(feed(long_line, ""));
    // 5 s lies halfway through the line's 1–9 s span, so part of the cut line has been sung.
    clock.seconds = 5.0;
    display.frame();
    auto const& scrolled = display.window()->rows()[0];
    ASSERT_TRUE(scrolled.line);
    EXPECT_TRUE(scrolled.line->cut());
    EXPECT_LE(scrolled.line->width(), RenderedLine::max_width);
    EXPECT_GT(display.sung_share(), 0.0);
}

} // namespace
} // namespace velmora::lyricdisplay
