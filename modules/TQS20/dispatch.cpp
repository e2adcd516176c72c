/*
 * Turns one call of the control's C interface into a call on a LyricDisplay. dispatch() checks the
 * raw pointer and count, wraps them in Arguments, then either handles the one writable property
 * (the frame period) or passes a method id to method(). That switch checks each id's argument
 * count and kinds through the typed readers of Arguments before acting. one_integer and colour
 * share the common argument shapes, and answer/answer_real fill the result, which dispatch clears
 * first so that a failed call leaves it empty.
 */
#include "modules/TQS20/dispatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>

namespace velmora::lyricdisplay {
namespace {

// Texts passed by reference are read up to this many bytes.
constexpr std::size_t max_text = 4096;

// A value of the C interface is a union tagged by its kind: each member is read after its kind
// was checked.
// NOLINTBEGIN(cppcoreguidelines-pro-type-union-access)
class Arguments {
public:
    // A null array or a count of zero or less gives no arguments, so size() is 0 and every count
    // check below fails unless the id takes none.
    Arguments(TQSValue const* values, std::int32_t count)
        : m_values(
            values && count > 0 ? std::span(values, static_cast<std::size_t>(count)) : std::span<TQSValue const> {})
    { }

    std::size_t size() const { return m_values.size(); }

    // The index must be below size(), which callers check first. Short, long and bool give their
    // integer as is; a double is clamped to int's range and truncated toward zero, e.g. 2.9 gives
    // 2 and 1e12 gives INT_MAX. NaN, infinities and other kinds give none.
    std::optional<int> integer(std::size_t at) const
    {
        auto const& value = m_values[at];
        switch (value.kind) {
        case TQSValueShort:
        case TQSValueLong:
        case TQSValueBool:
            return value.integer;
        case TQSValueDouble:
            if (!std::isfinite(value.real))
                return std::nullopt;
            return static_cast<int>(std::clamp(
                value.real, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
        default:
            return std::nullopt;
        }
    }

    // A text, or none for a null value; empty for an empty one.
    std::optional<std::optional<std::string>> text(std::size_t at) const
    {
        auto const& value = m_values[at];
        if (value.kind == TQSValueNull)
            return std::optional<std::string> {};
        if (value.kind == TQSValueEmpty)
            return std::optional<std::string> { std::string {} };
        if (value.kind != TQSValueText)
            return std::nullopt;
        // A text kind with a null pointer reads as empty text, not as a null value. A text with no
        // terminator within max_text bytes is cut there.
        if (!value.text)
            return std::optional<std::string> { std::string {} };
        return std::optional<std::string> { std::string(value.text, strnlen(value.text, max_text)) };
    }

    std::optional<std::span<std::uint8_t const>> bytes(std::size_t at) const
    {
        auto const& value = m_values[at];
        // Rejected cases are another kind, a negative length, or a null pointer with bytes
        // claimed; a null pointer with length 0 gives an empty span.
        if (value.kind != TQSValueBytes || value.length < 0 || (!value.bytes && value.length > 0))
            return std::nullopt;
        return std::span(static_cast<std::uint8_t const*>(value.bytes), static_cast<std::size_t>(value.length));
    }

    bool token_is(std::size_t at, char const* command) const
    {
        // The token is compared byte for byte with the one TQSMakeCommandToken builds for the
        // name. A build of length 0 or less never matches, nor does a token of another length.
        auto const given = bytes(at);
        unsigned char expected[TQS_TOKEN_CAPACITY];
        std::int32_t const length = TQSMakeCommandToken(command, expected, TQS_TOKEN_CAPACITY);
        return given && length > 0 && given->size() == static_cast<std::size_t>(length)
            && std::memcmp(given->data(), expected, given->size()) == 0;
    }

private:
    std::span<TQSValue const> m_values;
};

void answer(TQSValue* result, TQSValueKind kind, int integer)
{
    // A null result pointer is ignored. Otherwise the whole value is cleared before kind and
    // member are set, so no bytes of an earlier member remain.
    if (!result)
        return;
    *result = {};
    result->kind = kind;
    result->integer = integer;
}

void answer_real(TQSValue* result, double real)
{
    if (!result)
        return;
    *result = {};
    result->kind = TQSValueDouble;
    result->real = real;
}
// NOLINTEND(cppcoreguidelines-pro-type-union-access)

std::int32_t colour(LyricDisplay& display, Colour which, Arguments const& arguments, TQSValue* result)
{
    // Channels out of 0..255 are passed on as they are; set_colour clamps them. Success answers a
    // short 1.
    if (arguments.size() != 3)
        return TQSBadArguments;
    auto const red = arguments.integer(0);
    auto const green = arguments.integer(1);
    auto const blue = arguments.integer(2);
    if (!red || !green || !blue)
        return TQSBadArguments;
    display.set_colour(which, *red, *green, *blue);
    answer(result, TQSValueShort, 1);
    return TQSDone;
}

std::int32_t one_integer(Arguments const& arguments, auto&& apply)
{
    // apply runs only when there is exactly one argument and it reads as an integer, so a failed
    // check changes nothing.
    if (arguments.size() != 1)
        return TQSBadArguments;
    auto const value = arguments.integer(0);
    if (!value)
        return TQSBadArguments;
    apply(*value);
    return TQSDone;
}

std::int32_t method(LyricDisplay& display, std::int32_t id, Arguments const& arguments, TQSValue* result)
{
    switch (id) {
    case TQSShowLyric:
        // Makes the fed lyric the shown one and answers true when it had lines, false when the
        // song-name fallback is shown instead.
        answer(result, TQSValueBool, display.take_up() ? 1 : 0);
        return TQSDone;
    case TQSHide:
        display.show(false);
        return TQSDone;
    case TQSFontFace: {
        if (arguments.size() != 1)
            return TQSBadArguments;
        auto const face = arguments.text(0);
        if (!face)
            return TQSBadArguments;
        display.set_font_face(face->value_or(""));
        return TQSDone;
    }
    case TQSFontHeight:
        return one_integer(arguments, [&](int points) { display.set_font_height(points); });
    case TQSUnsungFill:
        return colour(display, Colour::UnsungFill, arguments, result);
    case TQSUnsungOutline:
        return colour(display, Colour::UnsungOutline, arguments, result);
    case TQSSungFill:
        return colour(display, Colour::SungFill, arguments, result);
    case TQSSungOutline:
        return colour(display, Colour::SungOutline, arguments, result);
    case TQSOpenInstance:
    case TQSOpenResource:
        // Both open ids always answer true and do nothing else.
        answer(result, TQSValueBool, 1);
        return TQSDone;
    case TQSOpenFlag:
        // The integer given is echoed back as a short.
        return one_integer(arguments, [&](int flag) { answer(result, TQSValueShort, flag); });
    case TQSLineDistance:
        return one_integer(arguments, [&](int pixels) { display.set_line_distance(pixels); });
    case TQSWindowMode:
        // The one mode there is: a window of the desktop's own.
        if (arguments.size() != 2 || !arguments.integer(0))
            return TQSBadArguments;
        // Any integer mode is accepted; only the token decides between TQSDone and TQSBadToken.
        return arguments.token_is(1, "SetOCXWndMode") ? TQSDone : TQSBadToken;
    case TQSRefusesShow:
        // Answers true when the process has no QApplication, the case in which show() keeps the
        // window hidden.
        answer(result, TQSValueBool, LyricDisplay::can_show() ? 0 : 1);
        return TQSDone;
    case TQSLyricData: {
        if (arguments.size() != 5)
            return TQSBadArguments;
        auto const data = arguments.bytes(0);
        auto const length = arguments.integer(1);
        // Argument 2 is only counted, never read; the length (1) and line count (3) must still
        // read as integers.
        auto const lines = arguments.integer(3);
        if (!data || !length || !lines)
            return TQSBadArguments;
        if (!arguments.token_is(4, "SetTQSData"))
            return TQSBadToken;
        // The length given never reaches past the bytes passed, nor past the block's data area.
        auto const taken = std::min<std::size_t>(
            { data->size(), static_cast<std::size_t>(std::max(*length, 0)), static_cast<std::size_t>(max_lyric_data) });
        answer(result, TQSValueBool, display.set_lyric_data(data->first(taken), *lines) ? 1 : 0);
        return TQSDone;
    }
    case TQSLayout:
        return one_integer(arguments, [&](int layout) { display.set_layout(layout); });
    case TQSSongTexts: {
        if (arguments.size() != 3)
            return TQSBadArguments;
        auto const artist = arguments.text(0);
        auto const title = arguments.text(1);
        auto const message = arguments.text(2);
        if (!artist || !title || !message)
            return TQSBadArguments;
        // Artist and title turn null into empty, but the message keeps null apart from empty:
        // set_lyric_data tries word-timed text only when a message is present, even an empty one.
        display.set_song_texts(artist->value_or(""), title->value_or(""), *message);
        return TQSDone;
    }
    case TQSArrangement:
        return one_integer(arguments, [&](int mode) { display.set_arrangement(mode); });
    case TQSPlace: {
        if (arguments.size() != 4)
            return TQSBadArguments;
        auto const x = arguments.integer(0);
        auto const y = arguments.integer(1);
        auto const width = arguments.integer(2);
        auto const height = arguments.integer(3);
        // Width and height must be positive and are capped at 32768 (1 << 15); x and y are taken
        // as given.
        if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
            return TQSBadArguments;
        display.place(QRect(*x, *y, std::min(*width, 1 << 15), std::min(*height, 1 << 15)));
        return TQSDone;
    }
    case TQSShow:
        return one_integer(arguments, [&](int shown) { display.show(shown != 0); });
    case TQSShownLine:
        answer(result, TQSValueLong, display.shown_line());
        return TQSDone;
    case TQSSungShare:
        answer_real(result, display.sung_share());
        return TQSDone;
    case TQSDrawing:
        answer(result, TQSValueShort, display.drawing());
        return TQSDone;
    case TQSWindowTitle: {
        if (arguments.size() != 1)
            return TQSBadArguments;
        auto const title = arguments.text(0);
        if (!title)
            return TQSBadArguments;
        display.set_window_title(title->value_or(""));
        return TQSDone;
    }
    default:
        return TQSUnknownId;
    }
}

} // namespace

std::int32_t dispatch(LyricDisplay& display, std::int32_t dispatch_id, std::int32_t flags, TQSValue const* arguments,
    std::int32_t count, TQSValue* result)
{
    // The result is cleared before any check, so every failure returns with an empty result.
    if (result)
        *result = {};
    if (count < 0 || (count > 0 && !arguments))
        return TQSBadArguments;
    Arguments const given(arguments, count);
    // A property put sets only the frame period, and any other id is unknown. Flags that are
    // neither put nor method are bad arguments.
    if (flags == TQSInvokePropertyPut) {
        if (dispatch_id != TQSFramePeriod)
            return TQSUnknownId;
        return one_integer(given, [&](int ms) { display.set_frame_period(ms); });
    }
    if (flags != TQSInvokeMethod)
        return TQSBadArguments;
    return method(display, dispatch_id, given, result);
}

} // namespace velmora::lyricdisplay
