#pragma once
// Keeps an info strip scrolling: a timer thread asks the strip's window for a tick every 200 ms
// (SkinStripTick), and the window's handler passes the message here, which draws the tick on
// the window's thread. The strip starts and stops the timer itself (MarqueeText::start/stop).

#include "platform/core/window.h"
#include "platform/gui/periodic_timer.h"
#include "player/skin/marquee_text.h"

namespace velmora::skin {

class StripTicker {
public:
    // id tells the strips of one window apart (the wParam of their ticks).
    StripTicker(platform::WindowHandle, MarqueeText&, platform::WParam id = 0);
    ~StripTicker();
    StripTicker(StripTicker const&) = delete;
    StripTicker& operator=(StripTicker const&) = delete;

    // For the window's handler: true when the message was this strip's tick (and it was drawn).
    bool handle(unsigned message, platform::WParam);

private:
    platform::WindowHandle m_window;
    MarqueeText& m_strip;
    platform::WParam m_id;
    platform::PeriodicTimer m_timer;
};

} // namespace velmora::skin
