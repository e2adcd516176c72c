#pragma once
// The info text strip: one line of text in a skin area, scrolled when it is wider than the
// area. The text is rendered once per text into a strip as wide as the screen (the strip's
// background stretched from the skin image, the text, 40 pixels of gap, the text again), and
// each tick copies the visible part, so the loop is seamless.
//
// Untimed text scrolls by one pixel per tick for ever. Timed text (a lyric line with a start
// and an end) waits a quarter of its time and then scrolls its overflow out in about the
// remaining three quarters.
//
// Ticks come every 200 ms while the strip is started; the owner window runs them on its own
// thread (the ticker only asks the window to). Everything here runs on the window's thread.

#include "common/profile.h"
#include "platform/gui/drawing_surface.h"
#include "player/skin/skin_control.h"

#include <QFont>
#include <QImage>
#include <functional>
#include <string>
#include <string_view>

namespace velmora::skin {

class MarqueeText {
public:
    static constexpr int tick_ms = 200;
    static constexpr int gap = 40;
    static constexpr std::size_t text_capacity = 520; // bytes with the terminating NUL

    // Turns the owner's periodic ticks on (true) and off (false).
    using Ticker = std::function<void(bool run)>;
    void set_ticker(Ticker ticker) { m_ticker = std::move(ticker); }

    // "normal" (colour), "height", "weight" and "font" of the settings section ("TEXT_INFO").
    void set_font(common::ProfileFile const& settings, std::string_view section);
    void set_font(QFont font, platform::ColorRef color);
    // The strip background comes from the bitmap (its whole picture) and is stretched to the
    // strip width by repeating its middle column; without a bitmap both strips are released.
    void set_background(platform::Bitmap const* source, Rect area, int strip_width, qreal pixel_ratio = 1.0);
    // The strip's place in a window whose width changed; the rendered strips stay.
    void set_area(Rect area) { m_area = area; }

    void set_text(std::string_view text, int start_ms, int end_ms);
    void set_text_centred(std::string_view text, int start_ms, int end_ms, int height);

    void start();
    void stop(platform::DrawingSurface*);
    void reset(platform::DrawingSurface*);
    void tick(platform::DrawingSurface&);
    // The strip as it stands, without moving it on (a window repaint). A text narrower than the
    // area stands still on the strip's background; a stopped strip shows the background alone.
    void paint(platform::DrawingSurface&);

    bool is_running() const { return m_running; }
    bool is_timed() const { return m_timed; }
    int step() const { return m_step; }
    int offset() const { return m_offset; }
    int elapsed() const { return m_elapsed; }
    int text_width() const { return m_text_width; }
    int text_height() const { return m_text_height; }
    Rect area() const { return m_area; }
    std::string const& text() const { return m_text; }
    QImage const& text_strip() const { return m_text_strip; }

private:
    void render(std::string_view text, int start_ms, int end_ms, std::optional<int> centred_height);
    void show_from(platform::DrawingSurface&, int x, int width);

    QFont m_font;
    platform::ColorRef m_color { 0 };
    Rect m_area;
    QImage m_background_strip;
    QImage m_text_strip;
    std::string m_text;
    int m_text_width { 0 };
    int m_text_height { 0 };
    int m_offset { 0 };
    bool m_timed { false };
    int m_step { 1 };
    int m_elapsed { 0 };
    int m_start { 0 };
    int m_end { 0 };
    bool m_running { false };
    Ticker m_ticker;
};

// A font as the system creates one from a face, a height and a weight: a positive height is
// the character cell (ascent plus descent), a negative one the character height itself.
QFont make_font(std::string_view face, int height, int weight);

} // namespace velmora::skin
