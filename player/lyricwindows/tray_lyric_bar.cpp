/*
 * Implements a small skinned lyric bar that turns its buttons and keys into player commands posted
 * to the main window, hides itself after the pointer has stayed away for a number of check-timer
 * ticks, and paints the current and next lyric lines into the skin's text area. The constructor
 * routes the skinned window's clicks, messages and painting to command_of, handle_message and
 * paint_lines. show_below starts the check timer and check counts the ticks; show stops that
 * timer, so a bar shown or hidden through show is left alone. show_lines and read_fonts only
 * invalidate the text box, and the lines are drawn at the next paint.
 */
#include "player/lyricwindows/tray_lyric_bar.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"
#include "player/lyricwindows/lyric_window_placement.h"
#include "player/skin/marquee_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <map>

namespace velmora::lyricwindows {
namespace {

namespace msg = velmora::messages;

constexpr std::string_view text_area = "TLYRIC_TEXT_INFO";
constexpr std::string_view current_line_section = "TRAY_LYRIC";
constexpr std::string_view next_line_section = "TRAY_LYRIC_NEXT";
constexpr int line_gap = 16; // between the current line and the next

QString to_qstring(std::string_view text)
{
    auto const utf8 = common::to_utf8(text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QColor from_color_ref(int value)
{
    // The value is split into red from the low byte, then green, then blue, so 0x00FF8000 gives
    // red 0x00, green 0x80 and blue 0xFF.
    auto const colour = static_cast<platform::ColorRef>(value);
    return QColor(
        static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour >> 16 & 0xFF));
}

} // namespace

TrayLyricBar::TrayLyricBar(TrayLyricBarParts parts)
    : m_parts(std::move(parts))
    , m_window({ class_name, caption, 0, true, { "Controls" } })
{
    // A control without a command gets 0 from command_of and sends nothing.
    m_window.set_click_handler([this](skin::SkinControl& control) {
        if (unsigned const command = command_of(control.name))
            send(command);
    });
    m_window.set_message_handler(
        [this](platform::WindowHandle window, unsigned message, platform::WParam wparam, platform::LParam lparam) {
            return handle_message(window, message, wparam, lparam);
        });
    m_window.set_paint_hook([this](platform::DrawingSurface& surface) { paint_lines(surface); });
    platform::set_desktop_title(m_window.handle(), caption);
    // While the controls hold no text area, redraw_lines does nothing, so this call only stores
    // the fonts.
    read_fonts();
}

std::expected<void, std::string> TrayLyricBar::load(
    skin::SkinDescription const& description, skin::SkinSectionLoader& loader, std::optional<int> width)
{
    // On failure the toggle pair is not set up, and the error goes back to the caller.
    auto loaded = m_window.load(description, "MRQIX_LYRIC", loader, width);
    if (loaded) {
        // m_playing may have been set by show_playing before any skin was loaded, so the pair
        // starts in that state.
        m_pair.setup(m_window.controls(), m_playing);
        m_pair.show_for(m_playing);
    }
    return loaded;
}

void TrayLyricBar::show_playing(bool playing)
{
    m_playing = playing;
    m_pair.show_for(playing);
    // A repaint is asked for only when m_pair reports a pair.
    if (m_pair.is_pair())
        platform::invalidate_window(m_window.handle());
}

unsigned TrayLyricBar::command_of(std::string_view control) const
{
    // The map is built once; std::less<> lets a string_view be looked up without building a key,
    // and the keys view literals, so they stay valid.
    static std::map<std::string_view, unsigned, std::less<>> const commands {
        { "PLAY", msg::CommandPlay },
        { "PAUSE", msg::CommandPause },
        { "STOP", msg::CommandStop },
        { "NEXT", msg::CommandNext },
        { "PREV", msg::CommandPrevious },
        { "EXIT", msg::CommandTrayLyric },
        { "SYNC_PLUS", msg::CommandSyncPlus },
        { "SYNC_MINUS", msg::CommandSyncMinus },
        { "MARCATONE", msg::CommandCompanion },
    };
    // Without a player_hidden callback, "MAIN" always sends CommandMinimize.
    if (control == "MAIN")
        return m_parts.player_hidden && m_parts.player_hidden() ? msg::CommandTrayToggle : msg::CommandMinimize;
    auto const found = commands.find(control);
    // An unknown name gives 0, which the click handler treats as no command.
    return found == commands.end() ? 0 : found->second;
}

// Posted, not sent: a command may hide or reload this very bar.
void TrayLyricBar::send(unsigned command) const
{
    platform::post_message(m_parts.player, msg::Command, command);
}

platform::Rect TrayLyricBar::rect() const
{
    return platform::window_rect(m_window.handle());
}

void TrayLyricBar::move_to(platform::Point top_left)
{
    m_window.move_to(top_left);
}

// Shown this way the bar stays until it is hidden.
void TrayLyricBar::show(bool visible)
{
    // A tick still pending from show_below can then no longer hide the bar, and the miss count
    // starts again from zero.
    platform::kill_timer(m_window.handle(), msg::TimerTrayLyricCheck);
    m_misses = 0;
    m_window.show(visible);
}

bool TrayLyricBar::visible() const
{
    return platform::is_window_visible(m_window.handle());
}

void TrayLyricBar::show_below(platform::Rect desk, int mode)
{
    // Each call starts the timer afresh.
    platform::set_timer(m_window.handle(), msg::TimerTrayLyricCheck, msg::timer_period_ms(msg::TimerTrayLyricCheck));
    if (m_misses == 0) {
        // The bar's current width and height let bar_below place it by its own size.
        auto const size = platform::Size { rect().width(), rect().height() };
        move_to(bar_below(desk, mode, size));
    }
    m_window.show(true);
}

bool TrayLyricBar::pointer_over() const
{
    // When there is no pointer callback, or it returns no point, the pointer counts as away, and
    // the tick is a miss.
    auto const pointer = m_parts.pointer ? m_parts.pointer() : std::nullopt;
    return pointer && rect().contains(pointer->x, pointer->y);
}

void TrayLyricBar::check()
{
    // With misses_to_hide at 2, the bar hides on the second tick in a row with the pointer away;
    // one tick over the bar between them sets the count back to 0.
    if (pointer_over()) {
        m_misses = 0;
        return;
    }
    // Ticks can arrive while the context menu's own loop runs, so misses do not grow while it is
    // open.
    if (!m_menu_open)
        ++m_misses;
    if (m_misses >= misses_to_hide) {
        platform::kill_timer(m_window.handle(), msg::TimerTrayLyricCheck);
        m_window.show(false);
        // Resetting the count lets the next show_below place the bar again.
        m_misses = 0;
    }
}

void TrayLyricBar::write_position(common::ProfileFile& info) const
{
    auto const bar = rect();
    // An empty rectangle writes nothing, so the values saved earlier stay.
    if (bar.is_empty())
        return;
    info.write_int(tray_bar_position_section, "xpos", bar.left);
    info.write_int(tray_bar_position_section, "ypos", bar.top);
    info.write_int(tray_bar_position_section, "width", bar.width());
    info.write_int(tray_bar_position_section, "height", bar.height());
}

platform::LResult TrayLyricBar::handle_message(
    platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    switch (message) {
    case msg::KeyDown:
        switch (wparam) {
        // Keys not listed here return 1; every other path returns 0.
        case platform::VkEscape:
            // Escape sends the same command as the "EXIT" button.
            send(msg::CommandTrayLyric);
            return 0;
        case platform::VkLeft:
            send(msg::CommandSeekBack);
            return 0;
        case platform::VkRight:
            send(msg::CommandSeekForward);
            return 0;
        default:
            return 1;
        }
    case msg::RightButtonUp:
        if (m_parts.context_menu) {
            // The menu runs its own loop; meanwhile the bar counts as pressed and stays.
            m_menu_open = true;
            // The point in lparam is in client coordinates; the menu gets it in screen
            // coordinates.
            m_parts.context_menu(platform::client_to_screen(m_window.handle(), platform::point_from_lparam(lparam)));
            m_menu_open = false;
        }
        return 0;
    case msg::Move:
        if (m_parts.moved)
            m_parts.moved();
        return 0;
    case msg::Timer:
        // Other timers go to parts.timer, and are dropped when none is set.
        if (wparam == msg::TimerTrayLyricCheck)
            check();
        else if (m_parts.timer)
            m_parts.timer(static_cast<unsigned>(wparam));
        return 0;
    default:
        return 0;
    }
}

TrayLyricBar::LineFont TrayLyricBar::line_font(common::ProfileFile const& info, std::string_view section)
{
    LineFont made;
    made.font = skin::make_font(
        info.read_string(section, "font"), info.read_int(section, "height", 0), info.read_int(section, "weight", 0));
    made.colour = from_color_ref(info.read_int(section, "normal", 0));
    // A shadow value of 0 means no shadow, so a ColorRef of 0 cannot be used as a shadow colour.
    if (int const shadow = info.read_int(section, "shadow", 0))
        made.shadow = from_color_ref(shadow);
    return made;
}

void TrayLyricBar::read_fonts()
{
    // Without a profile the fonts stay default-constructed.
    if (!m_parts.info)
        return;
    m_current_font = line_font(*m_parts.info, current_line_section);
    m_next_font = line_font(*m_parts.info, next_line_section);
    redraw_lines();
}

void TrayLyricBar::show_lines(std::string current, std::string next)
{
    // Unchanged text returns early, so repeated calls with the same lines cause no repaint.
    if (current == m_current && next == m_next)
        return;
    m_current = std::move(current);
    m_next = std::move(next);
    redraw_lines();
}

// The text area of a stretching bar gives a negative width: its right edge stands that far
// left of the bar's right edge.
std::optional<platform::Rect> TrayLyricBar::text_box() const
{
    auto const* area = m_window.controls().find(text_area);
    if (!area)
        return std::nullopt;
    // For example, a face 300 wide with xpos 20 and width -30 gives 300 - 30 - 20 = 250, so the
    // area ends at 270, 30 short of the bar's right edge.
    int const width = area->width < 0 ? m_window.face().size().width + area->width - area->xpos : area->width;
    // A width or height of 0 or less gives no box, so nothing is painted or invalidated.
    if (width <= 0 || area->height <= 0)
        return std::nullopt;
    return platform::Rect::from_size(area->xpos, area->ypos, width, area->height);
}

void TrayLyricBar::redraw_lines()
{
    if (auto const box = text_box())
        platform::invalidate_window(m_window.handle(), *box);
}

// The current line, then the next one in its own font, both cut with an ellipsis at the area's
// end; each is centred on the area's height.
void TrayLyricBar::paint_lines(platform::DrawingSurface& surface)
{
    auto const area = text_box();
    if (!area || (m_current.empty() && m_next.empty()))
        return;
    QRect const box(area->left, area->top, area->width(), area->height());
    QPainter& painter = surface.painter();
    // save and restore keep the clip, font and pen set here from outlasting this call.
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    int x = box.left();
    auto const draw = [&](std::string const& text, LineFont const& style) {
        // The next line is skipped when the current line has used up the width.
        if (text.empty() || x >= box.right())
            return;
        QFontMetrics const metrics(style.font);
        // QRect::right() is left + width - 1, so in a box at 20 with width 250 the first line may
        // take 269 - 20 = 249 pixels.
        QString const shown = metrics.elidedText(to_qstring(text), Qt::ElideRight, box.right() - x);
        // This centres the text's ascent and descent on the box: with top 0, height 20, ascent 12
        // and descent 3, the baseline is (20 + 12 - 3) / 2 = 14.
        int const baseline = box.top() + (box.height() + metrics.ascent() - metrics.descent()) / 2;
        painter.setFont(style.font);
        if (style.shadow) {
            painter.setPen(*style.shadow);
            // The shadow is drawn one pixel down and right, and the line is then drawn over it.
            painter.drawText(QPoint(x + 1, baseline + 1), shown);
        }
        painter.setPen(style.colour);
        painter.drawText(QPoint(x, baseline), shown);
        // The next line starts line_gap (16) pixels after the drawn, possibly elided, text.
        x += metrics.horizontalAdvance(shown) + line_gap;
    };
    draw(m_current, m_current_font);
    draw(m_next, m_next_font);
    painter.restore();
}

} // namespace velmora::lyricwindows
