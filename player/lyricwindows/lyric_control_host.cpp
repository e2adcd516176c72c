/*
 * Drives the lyric display control from the player's side. open() loads and creates the control
 * with on_event as its callback and sends a fixed opening sequence. set_style() passes it the text
 * style and the arrangement. feed() copies the shared song block into the control as texts and
 * lyric bytes, and records a Snapshot in m_fed so that feed_if_changed() can skip blocks that have
 * not changed. show_stopped() blocks feeding until playback_started() clears the block and forgets
 * m_fed. The control's time query is answered through play_time_seconds().
 */
#include "player/lyricwindows/lyric_control_host.h"

#include "common/trace.h"
#include "player/publication/shared_song_block.h"

#include <algorithm>
#include <array>
#include <limits>

namespace velmora::lyricwindows {
namespace {

// Clamps to the int16 range before storing, so 40000 goes as 32767 and -40000 as -32768.
TQSValue short_value(int value)
{
    TQSValue made {};
    made.kind = TQSValueShort;
    made.integer = std::clamp(
        value, int { std::numeric_limits<std::int16_t>::min() }, int { std::numeric_limits<std::int16_t>::max() });
    return made;
}

// A zero-initialised value that carries only its kind, for arguments such as a pointer or a null
// that need no payload.
TQSValue kind_only(TQSValueKind kind)
{
    TQSValue made {};
    made.kind = kind;
    return made;
}

TQSValue bool_value(bool value)
{
    TQSValue made = kind_only(TQSValueBool);
    made.integer = value ? 1 : 0;
    return made;
}

TQSValue long_value(std::int32_t value)
{
    TQSValue made {};
    made.kind = TQSValueLong;
    made.integer = value;
    return made;
}

// An empty text goes as an empty value, as the control expects for a missing artist or title.
TQSValue text_value(std::string const& text)
{
    TQSValue made {};
    made.kind = text.empty() ? TQSValueEmpty : TQSValueText;
    // The value points at the string's own characters, so the string must live until the invoke
    // that uses the value; open() copies the title into a local for this reason.
    made.text = text.c_str();
    return made;
}

TQSValue bytes_value(void const* data, std::size_t length)
{
    TQSValue made {};
    made.kind = TQSValueBytes;
    made.bytes = data;
    // The length is narrowed to 32 bits as the value's field holds it.
    made.length = static_cast<std::int32_t>(length);
    return made;
}

// Builds the command's token into its own fixed buffer, and length keeps what TQSMakeCommandToken
// returned. value() points into that buffer, so a token must outlive the invoke it is passed to;
// every token here is a local declared before its invoke.
struct CommandToken {
    explicit CommandToken(char const* command)
        : length(TQSMakeCommandToken(command, bytes.data(), TQS_TOKEN_CAPACITY))
    { }
    TQSValue value() const { return bytes_value(bytes.data(), static_cast<std::size_t>(length)); }
    std::array<unsigned char, TQS_TOKEN_CAPACITY> bytes {};
    std::int32_t length;
};

// A colour 0x00BBGGRR as the control takes it: red, green, blue.
std::array<TQSValue, 3> colour_values(platform::ColorRef colour)
{
    // The low byte is red, the next is green and the third is blue: 0x00336699 goes as 0x99, 0x66,
    // 0x33, each as a short.
    return { short_value(static_cast<int>(colour & 0xFF)), short_value(static_cast<int>(colour >> 8 & 0xFF)),
        short_value(static_cast<int>(colour >> 16 & 0xFF)) };
}

} // namespace

LyricControlHost::LyricControlHost(LyricControlHostParts parts)
    : m_parts(std::move(parts))
{ }

LyricControlHost::~LyricControlHost() = default;

bool LyricControlHost::open()
{
    // A second call does nothing and reports success.
    if (is_open())
        return true;
    // When loading or creating fails, no call is sent; ensure_host() then drops the host.
    if (!m_control.load(binding::ModuleBinding::module_path(binding::LyricDisplayBinding::system_name))
        || !m_control.create_control(&LyricControlHost::on_event, this)) {
        common::trace("desktop lyric: the lyric display control is not there\r\n");
        return false;
    }
    // The opening calls go in this order: the instance, the resource, the flag, the window mode
    // with its command token, the frame period and the window title.
    TQSValue const instance = kind_only(TQSValuePointer);
    m_control.invoke(TQSOpenInstance, std::span(&instance, 1));
    TQSValue const resource = short_value(opening_resource);
    m_control.invoke(TQSOpenResource, std::span(&resource, 1));
    TQSValue const flag = short_value(opening_flag);
    m_control.invoke(TQSOpenFlag, std::span(&flag, 1));
    CommandToken const token("SetOCXWndMode");
    std::array const mode { short_value(TQSDesktopWindowMode), token.value() };
    m_control.invoke(TQSWindowMode, mode);
    m_control.put_property(TQSFramePeriod, short_value(frame_period_ms));
    std::string const title = window_title;
    TQSValue const title_value = text_value(title);
    m_control.invoke(TQSWindowTitle, std::span(&title_value, 1));
    // A block that cannot be mapped is only traced and open() still succeeds; feed_if_changed()
    // then never feeds, because it checks is_mapped().
    if (!m_block.create(m_parts.block_name))
        common::trace("desktop lyric: the shared song block cannot be read\r\n");
    return true;
}

void LyricControlHost::set_style(skin::SkinTextStyle const& style, int arrange, int ydis)
{
    TQSValue const face = text_value(style.font_face);
    m_control.invoke(TQSFontFace, std::span(&face, 1));
    TQSValue const height = short_value(style.height);
    m_control.invoke(TQSFontHeight, std::span(&height, 1));
    // The four style colours map onto the unsung fill and outline and the sung fill and outline,
    // in that order.
    m_control.invoke(TQSUnsungFill, colour_values(style.background_color));
    m_control.invoke(TQSUnsungOutline, colour_values(style.highlight_color));
    m_control.invoke(TQSSungFill, colour_values(style.foreground_color));
    m_control.invoke(TQSSungOutline, colour_values(style.playing_color));
    // Only arrange == 1 selects TQSArrangeLeft + 1; every other value, including 2 or -1, gives
    // TQSArrangeLeft. arrangement_mode() reports this value to the placement code.
    m_mode = TQSArrangeLeft + (arrange == 1 ? 1 : 0);
    TQSValue const mode = short_value(m_mode);
    m_control.invoke(TQSArrangement, std::span(&mode, 1));
    TQSValue const distance = short_value(ydis);
    m_control.invoke(TQSLineDistance, std::span(&distance, 1));
}

LyricControlHost::Snapshot LyricControlHost::snapshot() const
{
    // The texts are copied into the snapshot, so two snapshots compare by value.
    return { m_block.change_toggle(), m_block.lyric_kind(), m_block.data_length(), m_block.line_count(),
        m_block.artist(), m_block.title(), m_block.message() };
}

bool LyricControlHost::feed_if_changed()
{
    // Nothing is fed while stopped, without a control, without a mapped block, or when the block
    // matches the last snapshot fed.
    if (m_stopped || !is_open() || !m_block.is_mapped() || (m_fed && *m_fed == snapshot()))
        return false;
    feed();
    return true;
}

void LyricControlHost::feed()
{
    if (!is_open())
        return;
    auto const seen = snapshot();
    // A line-timed frame carries no message: the third text is null then.
    TQSValue message = text_value(seen.message);
    if (seen.kind == publication::LineTimedFrame)
        message = kind_only(TQSValueNull);
    std::array const texts { text_value(seen.artist), text_value(seen.title), message };
    m_control.invoke(TQSSongTexts, texts);

    // The data length is sent twice, as the byte value's length and as a long; a 0 short and the
    // line count follow, then the token.
    auto const data = m_block.data();
    CommandToken const token("SetTQSData");
    std::array const lyric { bytes_value(data.data(), data.size()), long_value(static_cast<std::int32_t>(data.size())),
        short_value(0), short_value(seen.lines), token.value() };
    m_control.invoke(TQSLyricData, lyric);
    TQSValue shown {};
    // The answer to the show call is not read.
    m_control.invoke(TQSShowLyric, {}, &shown);
    // The snapshot is recorded only after both calls, so the next feed_if_changed() compares
    // against what was actually sent.
    m_fed = seen;
}

void LyricControlHost::show_stopped()
{
    // The flag is set before the is_open() check, so a host without a control also stops feeding.
    m_stopped = true;
    if (!is_open())
        return;
    CommandToken const token("SetTQSData");
    // An empty byte value with zero length and zero lines lets the control show the song's name
    // instead of a lyric.
    std::array const no_lyric { bytes_value(nullptr, 0), long_value(0), short_value(0), short_value(0), token.value() };
    m_control.invoke(TQSLyricData, no_lyric);
    TQSValue shown {};
    m_control.invoke(TQSShowLyric, {}, &shown);
}

void LyricControlHost::playback_started()
{
    // Only a stop is undone here. Forgetting m_fed makes the next feed_if_changed() feed even if
    // the block did not change while stopped.
    if (!m_stopped)
        return;
    m_stopped = false;
    m_fed.reset();
}

std::optional<double> LyricControlHost::play_time_seconds() const
{
    // A missing play_time function, or one that returns no time, leaves the query unanswered.
    auto const time = m_parts.play_time ? m_parts.play_time() : std::nullopt;
    if (!time)
        return std::nullopt;
    std::int64_t const offset = m_parts.sync_offset ? m_parts.sync_offset() : 0;
    // The sum is taken in 64 bits: a time of 12345 ms with a nudge of -200 gives 12.145 seconds.
    return static_cast<double>(std::int64_t { *time } + offset) * 0.001;
}

void LyricControlHost::on_event(void* context, std::int32_t event_id, TQSValue* arguments, std::int32_t count)
{
    // The context is the host pointer that open() registered.
    auto* host = static_cast<LyricControlHost*>(context);
    if (event_id != TQSEventPlayTime || count < 1 || !arguments)
        return;
    // Without a time the control's argument is left as the control passed it.
    if (auto const seconds = host->play_time_seconds()) {
        arguments[0] = {};
        arguments[0].kind = TQSValueDouble;
        arguments[0].real = *seconds;
    }
}

void LyricControlHost::place(platform::Rect rect)
{
    m_place = rect;
    std::array const values { long_value(rect.left), long_value(rect.top), long_value(rect.width()),
        long_value(rect.height()) };
    // The control takes the rectangle as left, top, width and height.
    m_control.invoke(TQSPlace, values);
}

void LyricControlHost::show(bool visible)
{
    // The first showing feeds the control if nothing has been fed yet.
    if (visible && is_open() && !m_fed)
        feed();
    // visible() stays false when asked to show without an open control.
    m_visible = visible && is_open();
    TQSValue const shown = bool_value(true);
    // Showing sends one true argument; hiding sends no arguments.
    if (visible)
        m_control.invoke(TQSShow, std::span(&shown, 1));
    else
        m_control.invoke(TQSHide);
}

bool LyricControlHost::refuses_show() const
{
    TQSValue answer {};
    // A failed query counts as a refusal, so apply() leaves the desktop lyric out.
    if (m_control.invoke(TQSRefusesShow, {}, &answer) != TQSDone)
        return true;
    return answer.integer != 0;
}

int LyricControlHost::shown_line() const
{
    TQSValue answer {};
    // A failed query gives -1; sung_share() gives 0.0 and drawing() gives 0 in the same case.
    return m_control.invoke(TQSShownLine, {}, &answer) == TQSDone ? answer.integer : -1;
}

double LyricControlHost::sung_share() const
{
    TQSValue answer {};
    return m_control.invoke(TQSSungShare, {}, &answer) == TQSDone ? answer.real : 0.0;
}

int LyricControlHost::drawing() const
{
    TQSValue answer {};
    return m_control.invoke(TQSDrawing, {}, &answer) == TQSDone ? answer.integer : 0;
}

} // namespace velmora::lyricwindows
