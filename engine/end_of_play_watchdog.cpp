/*
 * Calls the tick at a fixed period on a thread made on the first start, for as long as the
 * watchdog stays armed. start and stop change the armed flag and bump a shared generation under
 * one mutex, then wake the thread. A tick receives the generation it was scheduled under and can
 * pass it to is_armed to learn whether it is stale.
 */
#include "engine/end_of_play_watchdog.h"

namespace velmora::engine {

EndOfPlayWatchdog::EndOfPlayWatchdog(Tick tick, std::chrono::milliseconds period)
    : m_tick(std::move(tick))
    , m_period(period)
{ }

EndOfPlayWatchdog::~EndOfPlayWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void EndOfPlayWatchdog::start()
{
    std::lock_guard lock(m_mutex);
    if (m_armed)
        return;
    m_armed = true;
    ++m_generation;
    m_next_tick = std::chrono::steady_clock::now() + m_period;
    // The thread is made on first use: an engine that never plays never has one.
    if (!m_thread.joinable())
        m_thread = std::thread(&EndOfPlayWatchdog::run, this);
    m_wake.notify_all();
}

void EndOfPlayWatchdog::stop()
{
    std::lock_guard lock(m_mutex);
    if (!m_armed)
        return;
    m_armed = false;
    ++m_generation;
    m_wake.notify_all();
}

bool EndOfPlayWatchdog::is_armed(std::uint64_t generation) const
{
    std::lock_guard lock(m_mutex);
    return m_armed && m_generation == generation;
}

void EndOfPlayWatchdog::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_armed) {
            m_wake.wait(lock, [&] { return m_quit || m_armed; });
            continue;
        }
        auto generation = m_generation;
        // Returns true when woken by quit or by a new generation, so the loop re-reads the state
        // instead of ticking.
        if (m_wake.wait_until(lock, m_next_tick, [&] { return m_quit || m_generation != generation; }))
            continue;
        // Advancing from the scheduled time, not from now, keeps the cadence from drifting by the
        // tick's own run time.
        m_next_tick += m_period;
        // The tick runs unlocked, so it may call start, stop or is_armed without deadlocking on
        // m_mutex.
        lock.unlock();
        m_tick(generation);
        lock.lock();
    }
}

} // namespace velmora::engine
