#pragma once
// A periodic timer on its own thread, for work that must keep an even pace whatever the
// window's loop is doing (the info strip scrolls every 200 ms). Each tick posts a message to
// the window, so the work itself runs on the window's thread; a tick is not posted again until
// the window has acknowledged the previous one, so a busy window is not flooded.

#include "platform/core/window.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace velmora::platform {

class PeriodicTimer {
public:
    PeriodicTimer(WindowHandle, unsigned message, WParam, std::chrono::milliseconds period);
    ~PeriodicTimer();
    PeriodicTimer(PeriodicTimer const&) = delete;
    PeriodicTimer& operator=(PeriodicTimer const&) = delete;

    void start(); // a started timer is not started twice
    void stop();
    bool is_running() const { return m_thread.joinable(); }
    // Called by the window when it has handled a tick.
    void acknowledge() { m_pending = false; }

private:
    void run(std::stop_token const&);

    WindowHandle m_window;
    unsigned m_message;
    WParam m_wparam;
    std::chrono::milliseconds m_period;
    std::atomic<bool> m_pending { false };
    std::mutex m_mutex;
    std::condition_variable_any m_condition;
    std::jthread m_thread;
};

} // namespace velmora::platform
