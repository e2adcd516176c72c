#include "player/skin/strip_ticker.h"

#include "common/messages.h"
#include "platform/gui/window_ops.h"

namespace velmora::skin {

StripTicker::StripTicker(platform::WindowHandle window, MarqueeText& strip, platform::WParam id)
    : m_window(window)
    , m_strip(strip)
    , m_id(id)
    , m_timer(window, messages::SkinStripTick, id, std::chrono::milliseconds(MarqueeText::tick_ms))
{
    m_strip.set_ticker([this](bool run) {
        if (run)
            m_timer.start();
        else
            m_timer.stop();
    });
}

StripTicker::~StripTicker()
{
    m_strip.set_ticker({});
    m_timer.stop();
}

bool StripTicker::handle(unsigned message, platform::WParam wparam)
{
    if (message != messages::SkinStripTick || wparam != m_id)
        return false;
    if (m_strip.is_running()) {
        platform::WindowSurface surface(m_window);
        m_strip.tick(surface);
    }
    m_timer.acknowledge();
    return true;
}

} // namespace velmora::skin
