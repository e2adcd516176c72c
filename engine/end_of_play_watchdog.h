#pragma once
// The end-of-play watchdog: once started, it calls its tick every period on its own thread
// until stopped. Each start is an arming with its own generation, so a tick that was already
// under way when the engine stopped or restarted the watchdog can tell that it is stale.
//
// Threads: start, stop and is_armed may be called from any thread, also from inside the tick;
// the tick must not be running under a lock that start or stop callers hold while destroying
// the watchdog.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace velmora::engine {

class EndOfPlayWatchdog {
public:
    using Tick = std::function<void(std::uint64_t generation)>;

    explicit EndOfPlayWatchdog(Tick, std::chrono::milliseconds period = std::chrono::milliseconds(1000));
    ~EndOfPlayWatchdog();
    EndOfPlayWatchdog(EndOfPlayWatchdog const&) = delete;
    EndOfPlayWatchdog& operator=(EndOfPlayWatchdog const&) = delete;

    // Arms the watchdog unless it is already armed; the first tick comes one period later.
    void start();
    void stop();
    bool is_armed(std::uint64_t generation) const;

private:
    void run();

    Tick m_tick;
    std::chrono::milliseconds m_period;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_armed { false };
    bool m_quit { false };
    std::uint64_t m_generation { 0 };
    std::chrono::steady_clock::time_point m_next_tick {};
    std::thread m_thread;
};

} // namespace velmora::engine
