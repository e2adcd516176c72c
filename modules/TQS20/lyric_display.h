#pragma once
// The desktop lyric control behind the dispatch interface (player/binding/
// lyric_display_contract.h): it keeps the style, the song's texts and the lyric the host feeds
// it, and while its window is shown it runs one frame per display refresh (or per frame period,
// whichever is longer): it asks the host for the play time, picks the current line, and moves
// the sweep edge. Each line is drawn once when it becomes current or next; a frame that moves
// the edge by less than a pixel draws nothing. When the time stands still (paused, stopped)
// the frames slow down to four a second.
//
// Everything runs on the GUI thread.

#include "modules/TQS20/display_window.h"
#include "modules/TQS20/lyric_timeline.h"
#include "player/binding/lyric_display_contract.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace velmora::lyricdisplay {

enum class Colour { UnsungFill, UnsungOutline, SungFill, SungOutline };

class LyricDisplay {
public:
    static constexpr int default_frame_period_ms = 33;
    static constexpr int idle_frame_period_ms = 250;
    static constexpr int default_height_points = 20;
    static constexpr double next_line_scale = 0.75;
    static constexpr double min_fit = 0.3; // letters shrink to fit a window at most this far

    LyricDisplay(TQSEventHandler, void* context);
    ~LyricDisplay();
    LyricDisplay(LyricDisplay const&) = delete;
    LyricDisplay& operator=(LyricDisplay const&) = delete;

    void set_font_face(std::string face); // in the active code page
    void set_font_height(int points);
    void set_colour(Colour, int red, int green, int blue);
    void set_arrangement(int mode); // TQSArrangeLeft or TQSArrangeRight
    void set_line_distance(int pixels);
    void set_layout(int layout);
    void set_frame_period(int ms);
    void set_window_title(std::string title);
    // Artist and title (empty when none) and the message shown for a song without a lyric; no
    // message means the data will be a line-timed frame.
    void set_song_texts(std::string artist, std::string title, std::optional<std::string> message);
    // The lyric data as the player publishes it. True when it holds lines.
    bool set_lyric_data(std::span<std::uint8_t const> data, int line_count);
    // The fed texts and data are taken up. True when there is something to show.
    bool take_up();

    void place(QRect screen_rect);
    void show(bool visible);
    static bool can_show();

    int shown_line() const { return m_current; }
    double sung_share() const { return m_sung_share; }
    int drawing() const; // TQSDrawing's answer
    DisplayWindow* window() const { return m_window.get(); }

    // One frame now (the timer calls it; tests too).
    void frame();

private:
    std::optional<std::int64_t> ask_time();
    void ensure_window();
    void restyle(); // fonts or colours changed: lines are drawn again
    void show_line(int index);
    std::shared_ptr<RenderedLine const> rendered(int index, bool big);
    bool lay_out();
    QFont font(bool big) const;
    int line_height(bool big) const;
    int sweep_row() const;
    void schedule(int period_ms);

    TQSEventHandler m_handler;
    void* m_context;

    std::string m_face;
    int m_height_points { default_height_points };
    QColor m_colours[4];
    int m_arrangement { TQSArrangeLeft };
    int m_line_distance { 0 };
    int m_layout { 0 };
    int m_frame_period { default_frame_period_ms };
    std::string m_title;

    std::string m_artist;
    std::string m_song_title;
    std::optional<std::string> m_message;
    LyricTimeline m_fed;
    LyricTimeline m_timeline;

    QRect m_place;
    bool m_visible { false };
    std::unique_ptr<DisplayWindow> m_window;
    QTimer m_timer;
    std::map<std::pair<int, bool>, std::shared_ptr<RenderedLine const>> m_rendered;
    double m_fit { 1.0 }; // the letters' scale that fits the two lines into the window
    int m_current { -1 };
    double m_sung_share { 0 };
    std::optional<std::int64_t> m_last_time;
    int m_still_frames { 0 };
};

} // namespace velmora::lyricdisplay
