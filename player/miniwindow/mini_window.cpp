/*
 * Builds and keeps up the mini bar over a skinned window. The constructor routes the window's
 * clicks, pointer events, paint and messages to this object, and then creates the strip's ticker.
 * apply_skin loads the face and controls, then rebuilds the time display, the strip and the
 * right-anchored layout. place and set_width change the width, and each width change runs
 * arrange_for_width again. Shared state gates the work: `m_skinned` gates any resize, `m_placed`
 * gates keeping the width and writing "MINI_POS", and `m_strip_ready` gates every use of the
 * strip.
 */
#include "player/miniwindow/mini_window.h"

#include "platform/gui/window_ops.h"
#include "player/miniwindow/mini_placement.h"
#include "player/settings/window_position.h"
#include "player/skin/skin_drawing.h"

#include <algorithm>

namespace velmora::miniwindow {

namespace {

// The Info.ini section that the strip's font is read from.
constexpr std::string_view text_info_section = "TEXT_INFO";
// The volume track has this many cells: a volume v puts the thumb at cell clamp(v, 1, 255) - 1, so
// volume 1 is cell 0 and 255 is cell 254.
constexpr int volume_cells = 255;
// The time's digits are drawn on the face's right cap, this far into it.
constexpr int time_source_shift = 34;
// This index is passed as the time display's background_index, and "MINI_BACK" is its background
// control.
constexpr int time_background_image = 2;

} // namespace

// The handlers below capture `this`, so they call into this object for as long as `m_window` keeps
// them.
MiniWindow::MiniWindow(MiniWindowParts parts)
    : m_parts(std::move(parts))
    , m_window({ .class_name = mini_window_class,
          .caption = mini_window_caption,
          .owner = m_parts.owner,
          // In mini mode the bar may be the player's only window: the task bar lists it.
          .tool_window = false,
          .button_groups = { "Controls" },
          .anchor_negative_x = true })
{
    m_window.set_click_handler([this](SkinControl& control) { click(control); });
    m_window.set_pointer_filter([this](unsigned message, platform::Point at, platform::WParam buttons) {
        return pointer(message, at, buttons);
    });
    m_window.set_paint_hook([this](platform::DrawingSurface& surface) { paint_displays(surface); });
    m_window.set_message_handler([this](platform::WindowHandle, unsigned message, platform::WParam wparam,
                                     platform::LParam lparam) { return this->message(message, wparam, lparam); });
    // The ticker is made last, once the window has a handle; Timer messages reach it through
    // message().
    m_ticker = std::make_unique<skin::StripTicker>(m_window.handle(), m_strip);
}

MiniWindow::~MiniWindow()
{
    // The ticker, built on the window's handle and the strip, is released first.
    m_ticker.reset();
}

std::expected<void, std::string> MiniWindow::apply_skin(
    skin::SkinDescription const& description, skin::SkinSectionLoader& loader, bool playing, qreal pixel_ratio)
{
    std::optional<int> width;
    // Only a placed bar keeps its current width through a skin change; before place() the load
    // picks its own width.
    if (m_placed)
        width = client_width();
    stop_strip();
    // A failed load returns before any state below changes.
    if (auto loaded = m_window.load(description, mini_window_section, loader, width); !loaded)
        return loaded;
    m_skinned = true;
    m_playing = playing;
    m_pair.setup(m_window.controls(), playing);
    redraw_indicator("REPEAT", static_cast<int>(m_parts.settings->repeat));
    redraw_indicator("SHUFFLE", m_parts.settings->shuffle ? 1 : 0);
    redraw_indicator("VOL_MUTE", m_parts.settings->mute ? 1 : 0);
    show_panels();
    m_spectrum.setup(m_window.controls(), pixel_ratio, skin::SpectrumView::Anchor::Right);
    // The strip counts as unready until set_up_strip finds a "TEXT_INFO" image with a bitmap.
    m_strip_ready = false;
    set_up_displays();
    // This runs last because it needs the new skin's volume controls and strip area.
    arrange_for_width();
    return {};
}

void MiniWindow::set_up_displays()
{
    m_time.setup({ .digits = find("TIME_BIG"),
        .background = find("MINI_BACK"),
        .separator = find("TIME_BIG_SP"),
        .sign = find("TIME_BIG_REMAIN"),
        .digit_count = 4,
        .background_index = time_background_image,
        .from_image = true,
        .source_shift = time_source_shift,
        .masked_digits = true });
    set_up_strip();
}

// The strip's background comes from the skin once; its area follows the width.
void MiniWindow::set_up_strip()
{
    // Without "TEXT_INFO" or its bitmap the strip stays unready, and every strip call is skipped.
    auto* control = find("TEXT_INFO");
    auto const* image = control ? control->current_image() : nullptr;
    if (!image || !image->bitmap)
        return;
    m_strip_height = control->height;
    m_strip.set_font(*m_parts.info, text_info_section);
    m_strip.set_background(image->bitmap.get(), strip_area(), platform::screen_size().width,
        platform::window_pixel_ratio(m_window.handle()));
    m_strip_ready = true;
    // A line that show_text stored before the strip was ready is laid out now.
    if (m_text)
        m_strip.set_text_centred(m_text->text, m_text->begin_ms, m_text->end_ms, m_strip_height);
}

void MiniWindow::refresh_strip_font()
{
    if (m_strip_ready)
        m_strip.set_font(*m_parts.info, text_info_section);
}

// The strip's right end is the client width plus its width, which the skin writes as a
// negative inset; a skin that gives a plain width keeps it.
Rect MiniWindow::strip_area() const
{
    auto* control = find("TEXT_INFO");
    if (!control)
        return {};
    // With a client width of 400, xpos 100 and width -60, the right end is 340; with a width of
    // 200 it is 300.
    int const right = control->width < 0 ? client_width() + control->width : control->xpos + control->width;
    // The right end never falls left of xpos: a client width of 120 with width -60 and xpos 80
    // gives 60, raised to 80, which is an empty area.
    return { control->xpos, control->ypos, std::max(right, control->xpos), control->ypos + control->height };
}

// The controls anchored to the right edge moved with the width: the volume slider's cells,
// the strip's area and the face follow.
void MiniWindow::arrange_for_width()
{
    // The slider is dropped before its track is set up again, and it is rebuilt only when both
    // controls exist.
    m_volume.reset();
    auto* back = find("VOL_BACK");
    auto* thumb = find("VOL_THUMB");
    if (back && thumb) {
        m_volume_track.setup(*back, *thumb, volume_cells);
        // The thumb is moved to the cell of the current volume; see volume_cells for the
        // arithmetic.
        Rect const place = m_volume_track.thumb_rect_for(std::clamp(m_parts.settings->volume, 1, volume_cells) - 1);
        thumb->move_to(place.left, place.top);
        m_volume.emplace(m_volume_track, *back, *thumb);
    } else {
        // With no slider, show_volume and the pointer handler skip the volume.
        m_volume_track.clear();
    }
    if (m_strip_ready)
        m_strip.set_area(strip_area());
    // Right-anchored controls have moved, so the whole client area is repainted.
    platform::invalidate_window(m_window.handle());
}

int MiniWindow::client_width() const
{
    return platform::client_size(m_window.handle()).width;
}

void MiniWindow::place(Rect previous)
{
    platform::Size const minimum = minimum_size();
    // The saved "MINI_POS" rectangle wins over the main window's.
    auto const saved = saved_mini_rect(*m_parts.info, minimum);
    auto const screens = platform::screen_rects();
    Rect const bar = first_mini_rect(saved.value_or(previous), saved ? Previous::Saved : Previous::MainWindow, minimum,
        m_window.face().size(), screens);
    // The width is set before the move; set_width does nothing until a skin is loaded.
    set_width(bar.width());
    m_window.move_to(bar.top_left());
    // From here on, apply_skin keeps the width and write_position writes.
    m_placed = true;
}

void MiniWindow::set_width(int width)
{
    // Nothing is rearranged without a skin or when the window's set_width returns false.
    if (!m_skinned || !m_window.set_width(width))
        return;
    arrange_for_width();
}

void MiniWindow::show(bool visible)
{
    // The strip stops before the bar hides and starts only once it is shown, is ready and has a
    // line.
    if (!visible)
        stop_strip();
    m_window.show(visible);
    if (visible && m_strip_ready && m_text)
        m_strip.start();
}

bool MiniWindow::is_visible() const
{
    return platform::is_window_visible(m_window.handle());
}

void MiniWindow::write_position() const
{
    // Nothing is written before the first placement, or for an empty window rectangle.
    if (!m_placed)
        return;
    Rect const rect = platform::window_rect(m_window.handle());
    if (rect.is_empty())
        return;
    settings::write_window_position(
        *m_parts.info, mini_position_section, settings::Rectangle { rect.left, rect.top, rect.width(), rect.height() });
}

void MiniWindow::set_desktop_title(std::string const& title)
{
    platform::set_desktop_title(m_window.handle(), title);
}

// What the controls do not draw: the time as last shown, the strip, the spectrum's frame.
void MiniWindow::paint_displays(platform::DrawingSurface& surface)
{
    int const width = client_width();
    // A repaint redraws the time that show_time last stored.
    if (m_shown_time && m_time.is_set())
        m_time.draw_time(surface, m_shown_time->first, m_shown_time->second, width);
    if (m_strip_ready)
        m_strip.paint(surface);
    m_spectrum.paint(surface, width);
}

void MiniWindow::redraw_indicator(char const* name, int value)
{
    // A skin without the named control draws nothing.
    if (auto* control = find(name)) {
        platform::WindowSurface surface(m_window.handle());
        skin::draw_indicator(surface, *control, value);
    }
}

void MiniWindow::stop_strip()
{
    if (!m_strip_ready) {
        // Without a ready strip the stop is given no surface to draw on.
        m_strip.stop(nullptr);
        return;
    }
    platform::WindowSurface surface(m_window.handle());
    m_strip.stop(&surface.surface());
}

} // namespace velmora::miniwindow
