#pragma once
// A thread that owns one window and runs its message loop until it is stopped. A second,
// silent window carries the Quit, so the test may destroy the first.

#include "platform/core/message_loop.h"
#include "recording_window.h"

#include <future>
#include <thread>

namespace velmora::platform::test {

class OwnerThread {
public:
    explicit OwnerThread(RecordingWindow::Answer answer)
    {
        auto windows = m_created.get_future();
        m_thread = std::thread([this, answer = std::move(answer)] {
            RecordingWindow owned("Owner", "", answer);
            RecordingWindow control("Control");
            m_created.set_value({ owned.handle(), control.handle(), std::this_thread::get_id() });
            run_message_loop();
        });
        auto const created = windows.get();
        m_window = created.window;
        m_control = created.control;
        m_id = created.id;
    }
    ~OwnerThread() { stop(); }
    OwnerThread(OwnerThread const&) = delete;
    OwnerThread& operator=(OwnerThread const&) = delete;

    void stop()
    {
        if (!m_thread.joinable())
            return;
        post_message(m_control, messages::Quit);
        m_thread.join();
    }

    WindowHandle window() const { return m_window; }
    std::thread::id id() const { return m_id; }

private:
    struct Created {
        WindowHandle window;
        WindowHandle control;
        std::thread::id id;
    };
    std::promise<Created> m_created;
    std::thread m_thread;
    std::thread::id m_id;
    WindowHandle m_window { 0 };
    WindowHandle m_control { 0 };
};

} // namespace velmora::platform::test
