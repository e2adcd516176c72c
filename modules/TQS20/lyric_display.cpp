/*
 * Keeps a lyric timeline and draws it on a DisplayWindow, driven by a timer that asks the host for
 * the play time. Data is first fed by set_song_texts and set_lyric_data into m_fed and becomes the
 * shown m_timeline only on take_up. Showing creates the window, lays it out over the placed
 * rectangle and shows the line for the last known time. Style setters change state and then
 * restyle, which drops the cache of rendered lines and redraws. Each frame asks the time, picks
 * the line, moves the sweep edge and schedules the next frame.
 */
#include "modules/TQS20/lyric_display.h"

#include "common/codepage.h"
#include "modules/TQS20/x11_desktop.h"

#include <QApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora::lyricdisplay {
namespace {

// Faces that carry Korean, tried when the configured one is not installed.
QStringList const fallback_faces = { QStringLiteral("NanumGothic"), QStringLiteral("NanumBarunGothic"),
    QStringLiteral("NanumSquare"), QStringLiteral("Noto Sans CJK KR") };
// Two lines of letters take at most a third of the screen, however large the configured height.
constexpr int screen_share_per_line = 6;

QString to_qstring(std::string_view text)
{
    auto const utf8 = common::to_utf8(text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QScreen* screen_at(QRect place)
{
    QScreen* screen = place.isValid() ? QGuiApplication::screenAt(place.center()) : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

LyricDisplay::LyricDisplay(TQSEventHandler handler, void* context)
    : m_handler(handler)
    , m_context(context)
{
    // The language defaults, until the host says otherwise.
    m_colours[static_cast<int>(Colour::UnsungFill)] = QColor(0, 128, 255);
    m_colours[static_cast<int>(Colour::UnsungOutline)] = QColor(0, 0, 0);
    m_colours[static_cast<int>(Colour::SungFill)] = QColor(255, 0, 255);
    m_colours[static_cast<int>(Colour::SungOutline)] = QColor(255, 255, 255);
    set_frame_period(default_frame_period_ms);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { frame(); });
}

LyricDisplay::~LyricDisplay()
{
    m_timer.stop();
}

void LyricDisplay::set_font_face(std::string face)
{
    m_face = std::move(face);
    restyle();
}

void LyricDisplay::set_font_height(int points)
{
    // Zero or negative heights fall back to the default.
    m_height_points = points > 0 ? points : default_height_points;
    restyle();
}

void LyricDisplay::set_colour(Colour which, int red, int green, int blue)
{
    // For example, 300 becomes 255 and -5 becomes 0.
    auto const channel = [](int value) { return std::clamp(value, 0, 255); };
    m_colours[static_cast<int>(which)] = QColor(channel(red), channel(green), channel(blue));
    restyle();
}

void LyricDisplay::set_arrangement(int mode)
{
    // Any mode but right means left.
    m_arrangement = mode == TQSArrangeRight ? TQSArrangeRight : TQSArrangeLeft;
    restyle();
}

void LyricDisplay::set_line_distance(int pixels)
{
    m_line_distance = std::clamp(pixels, 0, 200);
    restyle();
}

void LyricDisplay::set_layout(int layout)
{
    m_layout = layout == 1 ? 1 : 0;
    restyle();
}

// VELMORA_DESK_LYRIC_FRAME_MS sets the period whatever the host asks (benchmarks).
void LyricDisplay::set_frame_period(int ms)
{
    // The environment value wins when it parses to a positive number; forced or not, the period is
    // kept within 1 to 1000 ms.
    if (char const* forced = std::getenv("VELMORA_DESK_LYRIC_FRAME_MS"); forced && std::atoi(forced) > 0)
        ms = std::atoi(forced);
    m_frame_period = std::clamp(ms, 1, 1000);
}

void LyricDisplay::set_window_title(std::string title)
{
    m_title = std::move(title);
    if (m_window)
        m_window->setWindowTitle(to_qstring(m_title));
}

void LyricDisplay::set_song_texts(std::string artist, std::string title, std::optional<std::string> message)
{
    m_artist = std::move(artist);
    m_song_title = std::move(title);
    m_message = std::move(message);
    // New song texts drop any data fed for the previous song, so set_lyric_data has to come after
    // them.
    m_fed = {};
}

bool LyricDisplay::set_lyric_data(std::span<std::uint8_t const> data, int)
{
    // Without a message the player publishes a line-timed frame; with one, word-timed text or
    // nothing. Data that is neither is no lyric, whatever its length says.
    std::string_view const text(reinterpret_cast<char const*>(data.data()), data.size());
    m_fed = m_message ? LyricTimeline::from_word_timed_text(text) : LyricTimeline {};
    if (m_fed.empty())
        m_fed = LyricTimeline::from_published_frame(data);
    // Answers whether either reading gave lines.
    return !m_fed.empty();
}

bool LyricDisplay::take_up()
{
    // The fed timeline moves in and the feed is emptied, so a second take_up with no new data
    // shows the fallback.
    m_timeline = std::move(m_fed);
    m_fed = {};
    if (m_timeline.empty()) {
        // No lyric: the song's name and why there is nothing to sing.
        std::string name = m_artist.empty() ? m_song_title : m_artist + " - " + m_song_title;
        std::string const lines[] = { common::to_utf8(name), common::to_utf8(m_message.value_or("")) };
        m_timeline = LyricTimeline::from_plain_lines(lines);
    }
    m_rendered.clear();
    m_current = -1;
    m_sung_share = 0;
    if (m_visible) {
        show_line(m_timeline.timed() ? m_timeline.line_at(m_last_time.value_or(0)) : 0);
        frame();
    }
    // Answers false for the fallback, even though the fallback lines are shown.
    return !m_timeline.empty();
}

bool LyricDisplay::can_show()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

int LyricDisplay::drawing() const
{
    if (!m_window)
        return 0;
    return m_window->translucent() ? 1 : 2;
}

void LyricDisplay::place(QRect screen_rect)
{
    if (screen_rect == m_place)
        return;
    // Lines are rendered for the window's width, so a width change restyles directly; a move or
    // height change restyles only when lay_out changed the letter size.
    bool const width_changed = screen_rect.width() != m_place.width();
    m_place = screen_rect;
    if (width_changed || lay_out())
        restyle();
}

void LyricDisplay::show(bool visible)
{
    // Without a QApplication the display stays hidden whatever is asked.
    m_visible = visible && can_show();
    if (!m_visible) {
        m_timer.stop();
        if (m_window)
            m_window->hide();
        return;
    }
    ensure_window();
    lay_out();
    show_line(m_timeline.timed() ? m_timeline.line_at(m_last_time.value_or(0)) : 0);
    m_window->show();
    keep_out_of_task_bar(*m_window);
    frame();
}

// The window is made when first shown, and again when a compositor came or went meanwhile.
void LyricDisplay::ensure_window()
{
    bool const translucent = desktop_composites();
    if (m_window && m_window->translucent() == translucent)
        return;
    m_window = std::make_unique<DisplayWindow>(translucent);
    m_window->setWindowTitle(to_qstring(m_title));
    // Cached images were made for the old window's width and pixel ratio, so they are dropped.
    m_rendered.clear();
}

QFont LyricDisplay::font(bool big) const
{
    QFont font;
    font.setFamilies(QStringList { to_qstring(m_face) } + fallback_faces);
    font.setWeight(QFont::Bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    QScreen const* screen = screen_at(m_place);
    double const dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    int const screen_height = screen ? screen->geometry().height() : 1080;
    // Points become pixels at the screen's dpi, capped at a sixth of the screen height. For
    // example, 36 pt at 96 dpi is 48 px, and a 1080-pixel screen caps it at 180. In layout 0 the
    // smaller line is scaled by next_line_scale, then both are scaled by m_fit, never going below
    // 6 px.
    double pixels
        = std::min<double>(m_height_points * dpi / 72.0, static_cast<double>(screen_height) / screen_share_per_line);
    if (!big && m_layout == 0)
        pixels *= next_line_scale;
    pixels *= m_fit;
    font.setPixelSize(std::max(6, static_cast<int>(std::lround(pixels))));
    return font;
}

int LyricDisplay::line_height(bool big) const
{
    return RenderedLine::height_for(font(big));
}

void LyricDisplay::restyle()
{
    m_rendered.clear();
    // While hidden or windowless, only the cache is dropped; the style applies when the display is
    // next shown.
    if (!m_window || !m_visible)
        return;
    lay_out();
    int const current = m_current;
    m_current = -1;
    show_line(current < 0 ? 0 : current);
    frame();
}

// The lyric sits right above the place's bottom edge (the tray lyric bar); a window too low for
// two lines grows upwards, but not past the top of its screen, where the letters become smaller
// instead. Answers whether the letters changed size.
bool LyricDisplay::lay_out()
{
    if (!m_window)
        return false;
    double const fit = m_fit;
    // m_fit is reset to 1 so that needed is the full-size height of both lines.
    m_fit = 1.0;
    int const needed = line_height(true) + m_line_distance + line_height(false);
    // Without a placement, the area is 800 pixels wide at the origin and exactly as high as
    // needed.
    QRect area = m_place.isValid() ? m_place : QRect(0, 0, 800, needed);
    if (area.height() < needed)
        area.setTop(area.bottom() - needed + 1);
    if (QScreen const* screen = screen_at(area); screen && area.top() < screen->geometry().top())
        area.setTop(screen->geometry().top());
    if (area.height() < needed) {
        double const letters = std::max(area.height() - m_line_distance, 1);
        // For example, area 70, distance 10 and needed 110 give fit = 60 / 100 = 0.6, kept at
        // least min_fit.
        m_fit = std::clamp(letters / (needed - m_line_distance), min_fit, 1.0);
        // Heights do not shrink quite in proportion (the outline's margin): one step more.
        while (m_fit > min_fit && line_height(true) + m_line_distance + line_height(false) > area.height())
            m_fit = std::max(min_fit, m_fit - 0.05);
    }
    if (m_window->geometry() != area)
        m_window->setGeometry(area);
    // Answers true and drops the cache only when the fit changed.
    if (fit == m_fit)
        return false;
    m_rendered.clear();
    return true;
}

std::shared_ptr<RenderedLine const> LyricDisplay::rendered(int index, bool big)
{
    if (index < 0 || index >= static_cast<int>(m_timeline.lines().size()))
        return {};
    auto const key = std::pair { index, big };
    if (auto const found = m_rendered.find(key); found != m_rendered.end())
        return found->second;
    // Only the lines in sight are kept: the current one and the next.
    std::erase_if(m_rendered, [&](auto const& entry) { return entry.first.first < m_current; });
    LinePaint const paint { font(big), m_colours[static_cast<int>(Colour::UnsungFill)],
        m_colours[static_cast<int>(Colour::UnsungOutline)], m_colours[static_cast<int>(Colour::SungFill)],
        m_colours[static_cast<int>(Colour::SungOutline)] };
    // Lines are rendered for the window's width, or for the place's width while there is no
    // window.
    int const room = m_window ? m_window->width() : std::max(m_place.width(), 1);
    qreal const ratio = m_window ? m_window->devicePixelRatioF() : 1.0;
    auto line = std::make_shared<RenderedLine const>(
        RenderedLine::render(m_timeline.lines()[static_cast<std::size_t>(index)], paint, room, ratio));
    m_rendered.emplace(key, line);
    return line;
}

int LyricDisplay::sweep_row() const
{
    return m_layout == 1 && m_timeline.timed() && m_current > 0 ? m_current % 2 : 0;
}

void LyricDisplay::show_line(int index)
{
    if (!m_window)
        return;
    m_current = m_timeline.empty() ? -1 : index;
    std::array<DisplayRow, 2> rows;
    if (m_current >= 0) {
        bool const alternate = m_layout == 1 && m_timeline.timed();
        bool const right = m_arrangement == TQSArrangeRight;
        int const big_height = line_height(true);
        int const area_height = m_window->height();
        // Both rows are pushed to the window's bottom. For example, window 120, big 48, distance
        // 10 and small 36 give tops 26 and 84.
        int const first_top = std::max(0, area_height - (big_height + m_line_distance + line_height(false)));
        int const second_top = first_top + big_height + m_line_distance;
        int const current_row = alternate ? m_current % 2 : 0;
        int const next_row = 1 - current_row;
        // The current line is big and sweeps from edge 0 when timed; in the alternating layout,
        // row 1 takes the opposite side.
        rows[static_cast<std::size_t>(current_row)] = { rendered(m_current, true),
            current_row == 0 ? first_top : second_top, alternate && current_row == 1 ? !right : right, 0,
            m_timeline.timed() ? std::optional<double>(0) : std::nullopt };
        // The next line never sweeps. Unless the rows alternate, it is rendered as not big and
        // indented by a third of the big line's height.
        rows[static_cast<std::size_t>(next_row)]
            = { rendered(m_current + 1, alternate), next_row == 0 ? first_top : second_top,
                  alternate && next_row == 1 ? !right : right, alternate ? 0 : big_height / 3, std::nullopt };
    }
    m_window->set_rows(std::move(rows));
}

std::optional<std::int64_t> LyricDisplay::ask_time()
{
    if (!m_handler)
        return std::nullopt;
    TQSValue answer {};
    answer.kind = TQSValueEmpty;
    // The host fills the answer. A finite double is taken as seconds; any other kind, or an
    // unfilled answer, means there is no time.
    m_handler(m_context, TQSEventPlayTime, &answer, 1);
    // The answer is a union tagged by its kind, checked before its member is read.
    // NOLINTBEGIN(cppcoreguidelines-pro-type-union-access)
    if (answer.kind != TQSValueDouble || !std::isfinite(answer.real))
        return std::nullopt;
    constexpr double day_seconds = 24.0 * 60 * 60;
    // The time is clamped to plus or minus one day, then turned into milliseconds; 12.3456 s gives
    // 12346 ms.
    return std::llround(std::clamp(answer.real, -day_seconds, day_seconds) * 1000.0);
    // NOLINTEND(cppcoreguidelines-pro-type-union-access)
}

void LyricDisplay::schedule(int period_ms)
{
    // Restarting only on a change or a stop keeps a running timer's phase.
    if (m_timer.interval() != period_ms || !m_timer.isActive())
        m_timer.start(period_ms);
}

void LyricDisplay::frame()
{
    if (!m_window || !m_visible)
        return;
    auto const time = ask_time();
    // Frames follow the screen's refresh, or the frame period when that is longer; a time that
    // stands still for a second (paused, stopped, no song) needs only a few.
    QScreen const* screen = m_window->screen();
    double const refresh = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    int const period = std::max(m_frame_period, static_cast<int>(std::ceil(1000.0 / refresh)));
    // Counts the frames in which the time did not move. At a 16 ms period, the 63rd still frame
    // passes 1000 ms and switches to the idle period; any movement returns to the fast one.
    m_still_frames = time && time == m_last_time ? m_still_frames + 1 : 0;
    schedule(!time || m_still_frames * period > 1000 ? idle_frame_period_ms : period);
    // With no time, nothing on screen changes, and the idle period keeps polling.
    if (!time)
        return;
    m_last_time = time;
    if (!m_timeline.timed() || m_timeline.empty())
        return;
    int const index = m_timeline.line_at(*time);
    if (index != m_current)
        show_line(index);
    auto const line = rendered(m_current, true);
    if (!line || line->is_empty())
        return;
    double const edge
        = line->edge_for(LyricTimeline::sung_part(m_timeline.lines()[static_cast<std::size_t>(m_current)], *time));
    // The sung share is the edge's fraction of the line width, which TQSSungShare answers.
    m_sung_share = line->width() > 0 ? edge / line->width() : 0;
    m_window->set_edge(static_cast<std::size_t>(sweep_row()), edge);
}

} // namespace velmora::lyricdisplay
