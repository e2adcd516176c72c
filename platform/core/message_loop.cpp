/*
 * Implements the per-thread loop on ThreadQueue. When a GUI back end is attached to the thread,
 * get, peek and run defer to it. Otherwise get_message repeats three steps: running cross-thread
 * sent calls, taking the next posted message or due timer, and waiting until something arrives or
 * the next timer falls due. post_message and send_message find a window's owner queue.
 * backend_support exposes the same steps so that a back end can drive the queue from its own loop.
 */
#include "platform/core/message_loop.h"

#include "common/messages.h"
#include "platform/core/backend.h"
#include "platform/core/clock.h"
#include "platform/core/thread_queue.h"

namespace velmora::platform {

using detail::ThreadQueue;
using std::chrono::milliseconds;

namespace detail {

// Posted messages first, in order, then the earliest due timer. Messages and timers of
// windows destroyed meanwhile are dropped here.
bool next_message(ThreadQueue& queue, Message& message, ThreadQueue::QuitHandling quit)
{
    while (auto posted = queue.take_posted(quit)) {
        // Window 0 marks a thread message, which is kept and returned undispatched; posts to
        // destroyed windows are skipped.
        if (posted->window == 0 || is_window(posted->window)) {
            message = *posted;
            return true;
        }
    }
    while (auto timer = queue.take_due_timer(clock().now())) {
        if (is_window(timer->window)) {
            message = *timer;
            return true;
        }
        // A timer of a destroyed window would keep falling due, so it is removed.
        queue.kill_timer(timer->window, timer->wparam);
    }
    return false;
}

} // namespace detail

namespace {

// Until the next timer falls due; no limit when none is set or the manual clock decides.
std::optional<milliseconds> wait_timeout(ThreadQueue& queue)
{
    auto due = queue.next_timer_due();
    if (!due || detail::clock_is_manual())
        return std::nullopt;
    // An overdue timer gives 0, so the wait returns at once and the timer is taken on the next
    // pass.
    return std::max(*due - clock().now(), milliseconds(0));
}

} // namespace

bool get_message(Message& message)
{
    auto queue = ThreadQueue::current();
    if (auto* backend = queue->backend())
        return backend->take_message(message, true) && message.message != messages::Quit;
    for (;;) {
        queue->run_calls();
        if (detail::next_message(*queue, message, ThreadQueue::QuitHandling::Take))
            return message.message != messages::Quit;
        queue->wait(wait_timeout(*queue));
    }
}

bool peek_message(Message& message)
{
    auto queue = ThreadQueue::current();
    if (auto* backend = queue->backend())
        return backend->take_message(message, false);
    queue->run_calls();
    // Unlike get_message, a Quit here returns true with the message filled.
    return detail::next_message(*queue, message, ThreadQueue::QuitHandling::Take);
}

LResult dispatch_message(Message const& message)
{
    if (message.window == 0)
        return 0;
    return send_message(message.window, message.message, message.wparam, message.lparam);
}

void post_quit_message(int exit_code)
{
    ThreadQueue::current()->post(Message { 0, messages::Quit, static_cast<WParam>(exit_code), 0 });
}

int run_message_loop(TranslateHook const& translate)
{
    if (auto* backend = ThreadQueue::current()->backend())
        return backend->run_loop(translate);
    Message message;
    while (get_message(message)) {
        if (!translate || !translate(message))
            dispatch_message(message);
    }
    // message holds the Quit, whose wParam carries the exit code from post_quit_message.
    return static_cast<int>(message.wparam);
}

bool post_message(WindowHandle window, unsigned message, WParam wparam, LParam lparam)
{
    // Window 0 posts to the calling thread's own queue; get_message returns it undispatched.
    auto queue = window == 0 ? ThreadQueue::current() : detail::owner_queue(window);
    return queue && queue->post(Message { window, message, wparam, lparam });
}

LResult send_message(WindowHandle window, unsigned message, WParam wparam, LParam lparam)
{
    auto queue = detail::owner_queue(window);
    if (!queue)
        return 0;
    // On the owning thread the handler runs directly; other threads go through the owner's queue
    // with call.
    if (queue->is_current())
        return detail::deliver(window, message, wparam, lparam);
    return queue->call(Message { window, message, wparam, lparam });
}

bool set_timer(WindowHandle window, std::uintptr_t id, unsigned period_ms)
{
    auto queue = detail::owner_queue(window);
    // The timer is scheduled from clock().now(), so it follows the manual clock when that is in
    // use.
    return queue && queue->set_timer(window, id, milliseconds(period_ms), clock().now());
}

bool kill_timer(WindowHandle window, std::uintptr_t id)
{
    auto queue = detail::owner_queue(window);
    return queue && queue->kill_timer(window, id);
}

namespace backend_support {

void run_sent_calls()
{
    ThreadQueue::current()->run_calls();
}

bool take_next_message(Message& message)
{
    return detail::next_message(*ThreadQueue::current(), message, ThreadQueue::QuitHandling::Take);
}

std::optional<milliseconds> time_to_next_timer()
{
    return wait_timeout(*ThreadQueue::current());
}

} // namespace backend_support

} // namespace velmora::platform
