#pragma once
// Time for timers. The real clock is monotonic; the manual clock lets a test advance time and
// fire due timers deterministically: a ten-second start-up step runs in microseconds.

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
    // posted message) that falls due, in order of due time.
    void advance(std::chrono::milliseconds);

private:
    std::chrono::milliseconds m_now { 0 };
};

} // namespace velmora::platform
