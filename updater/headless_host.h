#pragma once
// Runs an update without a desktop session: a small message loop on the calling thread stands
// in for the progress window. Progress goes nowhere; the run's messages and timers are
// delivered exactly as the window would deliver them.

#include "updater/update_run.h"
#include "updater/update_run_host.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace velmora::updater {

class HeadlessHost final : public UpdateRunHost {
public:
    // Starts the run and dispatches until it closes; returns how it ended.
    RunEnding run(UpdateRun&);

    void post_message(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
    void set_timer(unsigned id, std::chrono::milliseconds delay) override;
    void close(RunEnding) override;

private:
    struct Posted {
        unsigned message;
        std::uintptr_t wparam;
        std::intptr_t lparam;
    };
    struct Timer {
        unsigned id;
        std::chrono::steady_clock::time_point due;
    };

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Posted> m_queue;
    std::optional<Timer> m_timer;
    std::optional<RunEnding> m_ending;
};

} // namespace velmora::updater
