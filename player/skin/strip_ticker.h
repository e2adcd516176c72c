#pragma once
// Keeps an info strip scrolling: a timer of the strip's window (TimerStripTick plus the strip's
// id) falls due every 200 ms, and the window's handler passes the Timer message here, which
// draws the tick on the window's thread. The strip starts and stops the timer itself
// (MarqueeText::start/stop). A window timer needs no thread of its own and shares the wake-ups
// of the window's other timers; Qt's loop serves it in dialogs and menus as well.

#include "platform/core/window.h"
#include "player/skin/marquee_text.h"

namespace velmora::skin {

class StripTicker {
public:
    // id tells the strips of one window apart (added to the timer id).
    StripTicker(platform::WindowHandle, MarqueeText&, platform::WParam id = 0);
    ~StripTicker();
    StripTicker(StripTicker const&) = delete;
    StripTicker& operator=(StripTicker const&) = delete;

    // For the window's handler: true when the message was this strip's tick (and it was drawn).
    bool handle(unsigned message, platform::WParam);

private:
    void run(bool);

    platform::WindowHandle m_window;
    MarqueeText& m_strip;
    platform::WParam m_timer_id;
    bool m_running { false };
};

} // namespace velmora::skin
