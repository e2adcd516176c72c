#pragma once
// Time for timers. The real clock is monotonic; the manual clock lets a test advance time and
// fire due timers deterministically: a ten-second start-up step runs in microseconds.

#include <atomic>
#include <chrono>

namespace velmora::platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::milliseconds now() const = 0;
};

// The clock timers use; the real monotonic clock unless a ManualClock is installed.
Clock& clock();

class ManualClock final : public Clock {
public:
    // Installs itself as the process clock; the destructor restores the real clock.
    ManualClock();
    ~ManualClock() override;
    ManualClock(ManualClock const&) = delete;
    ManualClock& operator=(ManualClock const&) = delete;

    std::chrono::milliseconds now() const override;

    // Moves time forward in steps, dispatching on the calling thread every timer (and every
    // posted message) that falls due, in order of due time. Loops of other threads are woken
    // to deliver their own due timers. A posted Quit is left in the queue for the loop.
    void advance(std::chrono::milliseconds);

private:
    std::atomic<std::chrono::milliseconds::rep> m_now { 0 }; // read by every thread's loop
};

} // namespace velmora::platform
