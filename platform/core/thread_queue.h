#pragma once
// Private to the system layer: the state of one thread that owns windows or sends to them.
// Its queue of posted messages, the calls other threads have sent it, and its window timers.
//
// Calls across threads: the sender queues a Call on the owner's queue and waits on its own,
// running calls sent to it meanwhile, so two threads that send to each other never deadlock.
// When a thread ends, every call still queued to it completes with 0.

#include "platform/core/message_loop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace velmora::platform {
class Backend;
}

namespace velmora::platform::detail {

class ThreadQueue;

// One cross-thread send, living on the sender's stack until it is done.
struct Call {
    Message message;
    std::function<LResult()> action; // a call carried to the owner thread instead of a message
    ThreadQueue* sender { nullptr };
    LResult result { 0 };
    bool done { false }; // guarded by the sender's mutex
};

struct Timer {
    WindowHandle window { 0 };
    std::uintptr_t id { 0 };
    std::chrono::milliseconds period { 0 };
    std::chrono::milliseconds due { 0 };
    std::uint64_t sequence { 0 }; // orders timers falling due at the same moment
};

class ThreadQueue {
public:
    // The calling thread's queue, made on first use and ended when the thread ends.
    static std::shared_ptr<ThreadQueue> current();
    // Wakes every live queue (the manual clock moved).
    static void wake_all();

    ThreadQueue();
    ~ThreadQueue() = default;
    ThreadQueue(ThreadQueue const&) = delete;
    ThreadQueue& operator=(ThreadQueue const&) = delete;

    bool is_current() const { return std::this_thread::get_id() == m_thread; }

    // Any thread. False once the thread has ended.
    bool post(Message const&);
    // Any other thread: runs the call on this queue's thread and waits for it; 0 when the
    // thread has ended (or ends before it gets to the call).
    LResult call(Message const&, std::function<LResult()> action = {});

    // The owner thread.
    bool run_calls(); // true when one ran
    enum class QuitHandling { Take, Leave };
    std::optional<Message> take_posted(QuitHandling = QuitHandling::Take);
    // The earliest timer due at `now`, re-armed for its next period.
    std::optional<Message> take_due_timer(std::chrono::milliseconds now);
    std::optional<std::chrono::milliseconds> next_timer_due();
    // Waits until a post, a call or a wake-up arrives, or the timeout passes (none: no limit).
    // Threads without a back end only: on the GUI thread the back end's loop waits.
    void wait(std::optional<std::chrono::milliseconds> timeout);

    // Any thread.
    bool set_timer(WindowHandle, std::uintptr_t id, std::chrono::milliseconds period, std::chrono::milliseconds now);
    bool kill_timer(WindowHandle, std::uintptr_t id);
    void kill_timers(WindowHandle);
    void wake();

    void set_backend(Backend*);
    Backend* backend() const { return m_backend.load(); }

    // The thread ends: later posts fail, calls queued or still coming answer 0.
    void end();

private:
    bool has_work_locked() const;
    void wake_locked();
    static void complete(Call&, LResult);

    std::thread::id const m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<Message> m_posted;
    std::deque<Call*> m_calls;
    std::vector<Timer> m_timers;
    std::uint64_t m_timer_sequence { 0 };
    bool m_woken { false };
    bool m_ended { false };
    std::atomic<Backend*> m_backend { nullptr };
};

// Window internals the queue needs (window.cpp).
LResult deliver(WindowHandle, unsigned message, WParam, LParam); // on the owner thread
std::shared_ptr<ThreadQueue> owner_queue(WindowHandle); // null when not a window
void forget_windows_of(ThreadQueue const*); // the thread ended

// The loop's parts the manual clock drives too (message_loop.cpp).
bool next_message(ThreadQueue&, Message&, ThreadQueue::QuitHandling);
bool clock_is_manual(); // clock.cpp

} // namespace velmora::platform::detail
