/*
 * Drives an UpdateRun on the calling thread. run starts it, then dispatches posted messages in
 * arrival order and one timer until close records an ending. post_message may come from any thread
 * and wakes the loop. Handlers run with the lock released, so set_timer and close can take it.
 */
#include "updater/headless_host.h"

namespace velmora::updater {

RunEnding HeadlessHost::run(UpdateRun& run)
{
    run.start(*this);
    std::unique_lock lock(m_mutex);
    while (!m_ending) {
        // Queued messages go before a due timer; the loop waits only when neither is ready.
        if (!m_queue.empty()) {
            auto const posted = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            run.handle_message(posted.message, posted.wparam, posted.lparam);
            lock.lock();
            continue;
        }
        if (m_timer && std::chrono::steady_clock::now() >= m_timer->due) {
            auto const id = m_timer->id;
            m_timer.reset();
            lock.unlock();
            run.handle_timer(id);
            lock.lock();
            continue;
        }
        if (m_timer)
            m_wake.wait_until(lock, m_timer->due);
        else
            m_wake.wait(lock);
    }
    return *m_ending;
}

void HeadlessHost::post_message(unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({ message, wparam, lparam });
    }
    m_wake.notify_one();
}

// Called on the loop's thread from inside a dispatch, with the lock released.
void HeadlessHost::set_timer(unsigned id, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_timer = Timer { id, std::chrono::steady_clock::now() + delay };
}

void HeadlessHost::close(RunEnding ending)
{
    std::lock_guard lock(m_mutex);
    m_ending = ending;
}

} // namespace velmora::updater
