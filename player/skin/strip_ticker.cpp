#include "player/skin/strip_ticker.h"

#include "common/messages.h"
#include "platform/gui/window_ops.h"

namespace velmora::skin {

StripTicker::StripTicker(platform::WindowHandle window, MarqueeText& strip, platform::WParam id)
    : m_window(window)
    , m_strip(strip)
    , m_timer_id(messages::TimerStripTick + id)
{
    m_strip.set_ticker([this](bool run) { this->run(run); });
}

StripTicker::~StripTicker()
{
    m_strip.set_ticker({});
    run(false);
}

// A running timer is not set again: setting it would put its next tick off.
void StripTicker::run(bool run)
{
    if (run == m_running)
        return;
    m_running = run;
    if (run)
        platform::set_timer(m_window, m_timer_id, MarqueeText::tick_ms);
    else
        platform::kill_timer(m_window, m_timer_id);
}

bool StripTicker::handle(unsigned message, platform::WParam wparam)
{
    if (message != messages::Timer || wparam != m_timer_id)
        return false;
    if (m_strip.is_running()) {
        // Only the strip is shown again: a whole window shown again five times a second is
        // blended by Qt's worker threads, each of them woken for it.
        platform::WindowSurface surface(m_window, m_strip.area());
        m_strip.tick(surface);
    }
    return true;
}

} // namespace velmora::skin
