/*
 * Runs one opening on its own thread, which first joins the opener it replaced. cancel sets the
 * flag under the mutex and wakes any wait_for, so a sleeping work returns early.
 */
#include "engine/stream_opener.h"

namespace velmora::engine {

StreamOpener::StreamOpener(Work work, std::unique_ptr<StreamOpener> previous)
    : m_previous(std::move(previous))
{
    // The thread captures this, and the destructor's join keeps the opener alive until the work
    // ends.
    m_thread = std::thread([this, work = std::move(work)] {
        m_previous.reset(); // joins the abandoned opening first
        work(*this);
    });
}

StreamOpener::~StreamOpener()
{
    cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void StreamOpener::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_wake.notify_all();
}

bool StreamOpener::wait_for(std::chrono::milliseconds duration) const
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, duration, [this] { return m_cancelled.load(); });
}

} // namespace velmora::engine
