/*
 * Provides the clock that timers read, through an atomic pointer that starts at a steady-clock
 * RealClock. Constructing a ManualClock swaps it in, and its destructor swaps the real clock back
 * and wakes every thread queue. ManualClock::advance moves its counter from one due timer of the
 * calling thread's queue to the next, dispatching whatever is ready at each step.
 */
#include "platform/core/clock.h"

#include "platform/core/message_loop.h"
#include "platform/core/thread_queue.h"

#include <algorithm>

namespace velmora::platform {

using std::chrono::milliseconds;

namespace {

class RealClock final : public Clock {
public:
    milliseconds now() const override
    {
        return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    }
};

RealClock g_real_clock;
std::atomic<Clock*> g_clock { &g_real_clock };

// Dispatches what is ready on the calling thread, leaving a posted Quit for the loop.
void dispatch_ready(detail::ThreadQueue& queue)
{
    Message message;
    for (;;) {
        // Calls sent by other threads run before each message is taken.
        queue.run_calls();
        if (!detail::next_message(queue, message, detail::ThreadQueue::QuitHandling::Leave))
            return;
        dispatch_message(message);
    }
}

} // namespace

Clock& clock()
{
    return *g_clock.load();
}

bool detail::clock_is_manual()
{
    // Any installed clock other than the real one counts as manual.
    return g_clock.load() != &g_real_clock;
}

ManualClock::ManualClock()
{
    g_clock = this;
}

ManualClock::~ManualClock()
{
    g_clock = &g_real_clock;
    detail::ThreadQueue::wake_all();
}

milliseconds ManualClock::now() const
{
    return milliseconds(m_now.load());
}

void ManualClock::advance(milliseconds step)
{
    auto queue = detail::ThreadQueue::current();
    // A negative step counts as zero, so time never moves back.
    auto const target = now() + std::max(step, milliseconds(0));
    for (;;) {
        dispatch_ready(*queue);
        auto due = queue->next_timer_due();
        // From 0 with a step of 1000 and timers due at 300 and 700, time stops at 300, then 700,
        // then ends at 1000, with a dispatch at each stop.
        if (!due || *due > target)
            break;
        // max keeps a timer that is already overdue from moving time backwards.
        m_now = std::max(now(), *due).count();
        detail::ThreadQueue::wake_all();
    }
    m_now = target.count();
    detail::ThreadQueue::wake_all();
    dispatch_ready(*queue);
}

} // namespace velmora::platform
