/*
 * Creates and coordinates the tray lyric bar and the desktop lyric host. The bar is built lazily
 * by ensure_bar() and the host by ensure_host(). apply() turns the two settings into one of three
 * states: all hidden, bar only, or desktop lyric with the watch timer. Placement always goes bar
 * first, then the desktop lyric above it through place_desk(). The bar's timer callback runs
 * watch(), which feeds the host and brings the bar back when the pointer rests on the lyric. The
 * current lines and the playing state are kept here, so that a bar created later starts out up to
 * date.
 */
#include "player/lyricwindows/lyric_windows.h"

#include "common/messages.h"
#include "common/trace.h"
#include "platform/gui/window_ops.h"
#include "player/lyricwindows/desk_lyric_style.h"
#include "player/lyricwindows/lyric_window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velmora::lyricwindows {
namespace {

namespace msg = velmora::messages;

SavedBar read_saved_bar(common::ProfileFile const& info)
{
    // A missing key reads as 0, so a file with none of the four keys gives an unset bar.
    return { info.read_int(tray_bar_position_section, "xpos", 0), info.read_int(tray_bar_position_section, "ypos", 0),
        info.read_int(tray_bar_position_section, "width", 0), info.read_int(tray_bar_position_section, "height", 0) };
}

} // namespace

LyricWindows::LyricWindows(LyricWindowsParts parts)
    : m_parts(std::move(parts))
{ }

LyricWindows::~LyricWindows()
{
    m_host.reset();
    m_bar.reset();
}

std::vector<platform::Rect> LyricWindows::screens() const
{
    // An injected screen list replaces the Qt screens entirely.
    if (m_parts.screens)
        return m_parts.screens();
    std::vector<platform::Rect> found;
    for (auto const* screen : QGuiApplication::screens()) {
        auto const area = screen->geometry();
        found.push_back(platform::Rect::from_size(area.x(), area.y(), area.width(), area.height()));
    }
    return found;
}

std::optional<platform::Point> LyricWindows::pointer() const
{
    if (m_parts.pointer)
        return m_parts.pointer();
    // Without a Qt application there is no pointer to ask.
    if (!qGuiApp)
        return std::nullopt;
    auto const at = QCursor::pos();
    return platform::Point { at.x(), at.y() };
}

void LyricWindows::start(skin::SkinDescription const& description, skin::SkinSectionLoader loader)
{
    // Only a pointer to the description is kept, so the caller must keep it alive until the next
    // skin change.
    m_description = &description;
    m_loader.emplace(std::move(loader));
    read_desk_style();
    apply();
}

void LyricWindows::skin_changed(skin::SkinDescription const& description, skin::SkinSectionLoader loader)
{
    m_description = &description;
    m_loader.emplace(std::move(loader));
    if (m_bar) {
        auto const kept = m_bar->rect();
        // The bar keeps its current width across the skin change.
        if (auto loaded = m_bar->load(description, *m_loader, kept.width()); !loaded)
            common::trace("tray lyric: the new skin's bar cannot be read: %s\r\n", loaded.error().c_str());
        m_bar->read_fonts();
    }
    read_desk_style();
    // A skin change never moves the bar, only the desktop lyric.
    if (desk_shown())
        place_desk(false);
}

void LyricWindows::settings_changed()
{
    if (m_bar)
        m_bar->read_fonts();
    read_desk_style();
    apply();
}

void LyricWindows::read_desk_style()
{
    // Whether the keys were written back is not used here.
    m_style = read_desk_lyric_style(*m_parts.info, *m_parts.texts).style;
    // A host that is not open yet receives the style in ensure_host() when it is created.
    if (m_host && m_host->is_open())
        m_host->set_style(m_style, m_parts.settings->lyric_arrangement, m_parts.settings->lyric_spacing);
}

bool LyricWindows::ensure_bar()
{
    if (m_bar)
        return true;
    if (!m_description || !m_loader)
        return false;
    auto bar = std::make_unique<TrayLyricBar>(TrayLyricBarParts {
        .player = m_parts.main_window,
        .info = m_parts.info,
        // A player minimised (where the desktop has no tray to hide it in) comes back as a
        // hidden one does.
        .player_hidden =
            [this] {
                auto const* widget = platform::native_widget(m_parts.main_window);
                // The bar treats the player as hidden when the setting says so, when its window is
                // not visible, or when its widget is minimised.
                return m_parts.settings->hidden || !platform::is_window_visible(m_parts.main_window)
                    || (widget && widget->isMinimized());
            },
        .pointer = [this] { return pointer(); },
        .context_menu = m_parts.context_menu,
        .moved =
            [this] {
                if (desk_shown())
                    place_desk(false);
            },
        .timer =
            [this](unsigned timer) {
                if (timer == msg::TimerLyricWatch)
                    watch();
            },
    });
    SavedBar const saved = read_saved_bar(*m_parts.info);
    // A saved width of zero or less lets the bar use the skin's own width.
    std::optional<int> const width = saved.width > 0 ? std::optional(saved.width) : std::nullopt;
    if (auto loaded = bar->load(*m_description, *m_loader, width); !loaded) {
        common::trace("tray lyric: the skin's bar cannot be read: %s\r\n", loaded.error().c_str());
        // The bar is dropped and m_bar stays empty, so a later apply() tries again.
        return false;
    }
    auto const current = bar->rect();
    auto const placed = tray_bar_rectangle(saved, { current.width(), current.height() }, bar->minimum_size(),
        platform::window_rect(m_parts.main_window), screens());
    bar->move_to(placed.top_left());
    m_bar = std::move(bar);
    // The new bar takes the playing state and the lines recorded before it existed.
    m_bar->show_playing(m_playing);
    m_bar->show_lines(m_current, m_next);
    return true;
}

bool LyricWindows::ensure_host()
{
    if (m_host)
        return m_host->is_open();
    // A failed open is remembered, so the control is not loaded again for the lifetime of this
    // object.
    if (m_host_failed)
        return false;
    m_host = std::make_unique<LyricControlHost>(m_parts.host);
    if (!m_host->open()) {
        m_host.reset();
        m_host_failed = true;
        return false;
    }
    m_host->set_style(m_style, m_parts.settings->lyric_arrangement, m_parts.settings->lyric_spacing);
    return true;
}

// The desktop lyric goes right above the bar. At opening the bar may come down to make room;
// while the user moves the bar, the lyric follows it and only keeps to the screen.
void LyricWindows::place_desk(bool may_move_bar)
{
    if (!m_bar || !m_host)
        return;
    auto const all = screens();
    auto const bar = m_bar->rect();
    // The letter height is capped from the first screen's height, or from the platform's screen
    // size when there are no screens.
    int const screen_height = all.empty() ? platform::screen_size().height : all.front().height();
    int const pixels = desk_lyric_pixel_height(m_style.height, platform::screen_dots_per_inch(), screen_height);
    auto placement = place_desk_lyric(bar, m_host->arrangement_mode(), pixels, m_parts.settings->lyric_spacing, all);
    // The bar differs only when place_desk_lyric had to lower it to make room.
    if (placement.bar != bar) {
        if (may_move_bar) {
            m_bar->move_to(placement.bar.top_left());
        } else {
            // The bar stays where the user put it; the lyric keeps above it as far as it can.
            placement.desk = platform::Rect { placement.desk.left, std::min(placement.desk.top, bar.top - 1),
                placement.desk.right, bar.top };
        }
    }
    // The host keeps the rectangle, and watch() and show_below read it back through placed().
    m_host->place(placement.desk);
}

void LyricWindows::apply()
{
    auto& settings = *m_parts.settings;
    // Turning off hides both windows and stops the watch, but keeps them for a later turn-on.
    if (!settings.tray_lyric) {
        if (m_bar) {
            platform::kill_timer(m_bar->handle(), msg::TimerLyricWatch);
            m_bar->show(false);
        }
        if (m_host)
            m_host->show(false);
        return;
    }
    if (!ensure_bar())
        return;
    // The control is asked before it shows: one that cannot (no window for it) is left out.
    if (settings.mini_lyric && ensure_host() && !m_host->refuses_show()) {
        // The lyric is placed and shown before the bar is put below it, because show_below uses
        // the host's rectangle.
        place_desk(true);
        m_host->show(true);
        m_bar->show_below(m_host->placed(), m_host->arrangement_mode());
        // The rest count starts again each time the desktop lyric opens.
        m_resting = 0;
        platform::set_timer(m_bar->handle(), msg::TimerLyricWatch, msg::timer_period_ms(msg::TimerLyricWatch));
        return;
    }
    // Bar only: the watch stops, the host hides if it exists, and the bar stays up.
    platform::kill_timer(m_bar->handle(), msg::TimerLyricWatch);
    if (m_host)
        m_host->show(false);
    m_bar->show(true);
}

void LyricWindows::toggle()
{
    m_parts.settings->tray_lyric = !m_parts.settings->tray_lyric;
    apply();
}

void LyricWindows::toggle_desk_lyric()
{
    auto& settings = *m_parts.settings;
    // If both settings are on, the desktop lyric turns off. Otherwise it turns on, and the lyric
    // windows are turned on with it, even when mini_lyric was already set but tray_lyric was not.
    settings.mini_lyric = !(settings.mini_lyric && settings.tray_lyric);
    if (settings.mini_lyric)
        settings.tray_lyric = true;
    apply();
}

void LyricWindows::show_playing(bool playing)
{
    m_playing = playing;
    if (m_bar)
        m_bar->show_playing(playing);
    // Only a start resumes feeding; a pause leaves the host as it is.
    if (playing && m_host)
        m_host->playback_started();
}

void LyricWindows::show_stopped()
{
    // The lines are cleared first, so a bar created later also starts empty.
    show_line({}, {});
    if (m_host)
        m_host->show_stopped();
}

void LyricWindows::show_line(std::string current, std::string next)
{
    m_current = std::move(current);
    m_next = std::move(next);
    if (m_bar)
        m_bar->show_lines(m_current, m_next);
}

void LyricWindows::write_position() const
{
    if (m_bar)
        m_bar->write_position(*m_parts.info);
}

// While the desktop lyric shows: it is fed whenever the block changed, and the bar comes back
// when the pointer rests on the lyric.
void LyricWindows::watch()
{
    if (!m_host || !m_host->visible())
        return;
    m_host->feed_if_changed();
    // While the bar is already up, or there is no bar, the rest count stays at zero.
    if (!m_bar || m_bar->visible()) {
        m_resting = 0;
        return;
    }
    auto const at = pointer();
    auto const desk = m_host->placed();
    // Leaving the lyric, or having no pointer, resets the count, so only consecutive watches
    // count.
    if (!at || !desk.contains(at->x, at->y)) {
        m_resting = 0;
        return;
    }
    // With resting_watches at 2, the bar comes back on the second watch in a row that finds the
    // pointer on the lyric.
    if (++m_resting >= resting_watches) {
        m_resting = 0;
        m_bar->show_below(desk, m_host->arrangement_mode());
    }
}

} // namespace velmora::lyricwindows
