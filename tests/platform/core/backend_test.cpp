/*
 * Tests what the platform layer tells an installed Backend. NotingBackend installs itself for its
 * lifetime and records each notification with the thread that made it. It runs the GUI loop by
 * draining queued messages and waiting on a condition variable until wake() or the next timer is
 * due. The tests check that only top-level windows created on the test's thread are reported, and
 * that a worker's calls and posts wake the waiting loop and run on that thread.
 */
#include "platform/core/backend.h"
#include "platform/core/message_loop.h"
#include "recording_window.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace velmora::platform::test {
namespace {

using namespace messages;

// A back end without native windows: it notes what the layer tells it and runs the GUI
// thread's loop on a condition variable where a real one waits on its native event source.
class NotingBackend final : public Backend {
public:
    // Installed for the object's lifetime, so each test's back end goes away when its scope ends.
    NotingBackend() { install_backend(this); }
    ~NotingBackend() override { install_backend(nullptr); }

    void window_created(WindowHandle window) override { note("created", window); }
    void window_destroyed(WindowHandle window) override { note("destroyed " + window_caption(window), window); }
    void window_visibility_changed(WindowHandle window, bool visible) override
    {
        note(visible ? "shown" : "hidden", window);
    }
    void window_caption_changed(WindowHandle window) override { note("caption " + window_caption(window), window); }

    // Ends only on Quit, whose wparam is the exit code; the translate hook may take a message so
    // that it is not dispatched.
    int run_loop(TranslateHook const& translate) override
    {
        Message message;
        while (take_message(message, true) && message.message != Quit) {
            if (!translate || !translate(message))
                dispatch_message(message);
        }
        return static_cast<int>(message.wparam);
    }

    bool take_message(Message& message, bool wait) override
    {
        for (;;) {
            // Sent calls run first on each pass, which is how other threads' calls end up on this
            // thread.
            backend_support::run_sent_calls();
            if (backend_support::take_next_message(message))
                return true;
            if (!wait)
                return false;
            // Asked before locking: wake() runs under the queue's lock and takes ours.
            auto const timeout = backend_support::time_to_next_timer();
            std::unique_lock lock(m_mutex);
            auto woken = [this] { return m_woken; };
            if (timeout)
                m_condition.wait_for(lock, *timeout, woken);
            else
                m_condition.wait(lock, woken);
            // Cleared after waking so the next pass waits again; a wake() that came before the
            // wait began was already seen by the predicate.
            m_woken = false;
        }
    }

    void wake() override
    {
        // The flag is set under the lock, so a wake arriving between the queue check and the wait
        // is not lost.
        std::lock_guard lock(m_mutex);
        m_woken = true;
        m_condition.notify_all();
    }

    struct Note {
        std::string what;
        WindowHandle window;
        std::thread::id thread;
        bool operator==(Note const&) const = default;
    };
    std::vector<Note> notes() const
    {
        std::lock_guard lock(m_mutex);
        return m_notes;
    }

private:
    void note(std::string what, WindowHandle window)
    {
        std::lock_guard lock(m_mutex);
        m_notes.push_back({ std::move(what), window, std::this_thread::get_id() });
    }

    // Mutable so the const notes() can lock it; it guards the notes and the wake flag.
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_woken { false };
    std::vector<Note> m_notes;
};

TEST(Backend, HearsOfTopLevelWindowsOnly)
{
    NotingBackend backend;
    auto const main = std::this_thread::get_id();
    // The last field marks the window top-level; the plain window's visibility change gives no
    // note.
    auto const top = create_window(WindowSpec { "MainWndCls", "Velmora", 0, {}, true });
    auto const plain = create_window(WindowSpec { "Message", "", 0, {} });
    set_window_caption(top, "Velmora - Song");
    set_window_visible(top, true);
    set_window_visible(top, false);
    set_window_visible(plain, true);
    destroy_window(plain);
    destroy_window(top);
    // The destroyed note carries the caption the window had when it was destroyed.
    EXPECT_EQ(backend.notes(),
        (std::vector<NotingBackend::Note> { { "created", top, main }, { "caption Velmora - Song", top, main },
            { "shown", top, main }, { "hidden", top, main }, { "destroyed Velmora - Song", top, main } }));
}

TEST(Backend, OtherThreadsWakeALoopWaitingInTheBackendAndTheirCallsRunOnTheGuiThread)
{
    NotingBackend backend;
    RecordingWindow window("MainWndCls", "Velmora");
    auto const top = create_window(WindowSpec { "Top", "", 0, {}, true });
    std::thread worker([&] {
        EXPECT_TRUE(set_window_caption(top, "from worker")); // carried to the GUI thread
        for (WParam number = 0; number < 50; ++number)
            post_message(window.handle(), User, number);
        post_message(window.handle(), Quit);
    });
    run_message_loop(); // waits in the back end until the worker's calls and posts wake it
    worker.join();
    EXPECT_EQ(window.received().size(), 51u);
    auto const notes = backend.notes();
    // The top window's creation, then the caption set by the worker.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].what, "caption from worker");
    // The caption change is noted on the test's thread, not the worker's.
    EXPECT_EQ(notes[1].thread, std::this_thread::get_id());
    destroy_window(top);
}

TEST(Backend, TopLevelWindowsOfOtherThreadsStayPlain)
{
    NotingBackend backend;
    std::thread([] {
        auto const top = create_window(WindowSpec { "Top", "", 0, {}, true });
        set_window_visible(top, true);
        destroy_window(top);
    }).join();
    // A top-level window made on another thread is not reported.
    EXPECT_TRUE(backend.notes().empty());
}

} // namespace
} // namespace velmora::platform::test
