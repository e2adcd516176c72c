/*
 * A thread started by start waits on a condition variable until each deadline, posting the tick
 * only if the last one was acknowledged, so skipped ticks are not made up. stop wakes and joins
 * the thread, as does the destructor.
 */
#include "platform/gui/periodic_timer.h"

namespace velmora::platform {

PeriodicTimer::PeriodicTimer(WindowHandle window, unsigned message, WParam wparam, std::chrono::milliseconds period)
    : m_window(window)
    , m_message(message)
    , m_wparam(wparam)
    , m_period(std::max(period, std::chrono::milliseconds(1)))
{ }

PeriodicTimer::~PeriodicTimer()
{
    stop();
}

void PeriodicTimer::start()
{
    if (m_thread.joinable())
        return;
    m_pending = false;
    m_thread = std::jthread([this](std::stop_token const& stop) { run(stop); });
}

void PeriodicTimer::stop()
{
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_condition.notify_all();
    m_thread.join();
    m_thread = {};
}

void PeriodicTimer::run(std::stop_token const& stop)
{
    auto next = std::chrono::steady_clock::now() + m_period;
    std::unique_lock lock(m_mutex);
    // The predicate is always false, so wait_until returns false both at the deadline and on a
    // stop request; the next line tells them apart.
    while (!m_condition.wait_until(lock, stop, next, [] { return false; })) {
        if (stop.stop_requested())
            return;
        if (!m_pending.exchange(true))
            post_message(m_window, m_message, m_wparam);
        next += m_period;
        auto now = std::chrono::steady_clock::now();
        if (next < now) // fell behind (a suspended machine): keep the pace from now on
            next = now + m_period;
    }
}

} // namespace velmora::platform
