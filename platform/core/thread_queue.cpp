/*
 * Holds each thread's posted messages, the calls other threads send it, and its window timers, all
 * guarded by one mutex per queue and woken through a condition variable and, when one is
 * installed, a back end. A queue is made lazily per thread and registered in a process-wide set so
 * that wake_all reaches it. Cross-thread calls hand the owner a pointer to a Call on the sender's
 * stack; the sender keeps running calls sent to itself until complete() marks the Call done under
 * the sender's mutex. end() runs when the thread's holder is destroyed: it empties the queue,
 * completes waiting calls with 0 and unregisters the queue.
 */
#include "platform/core/thread_queue.h"

#include "common/messages.h"
#include "platform/core/backend.h"
#include "platform/core/timer_beat.h"

#include <algorithm>
#include <unordered_set>

namespace velmora::platform::detail {

namespace {

// Every queue whose thread still runs, so that a moved manual clock can wake them all.
struct LiveQueues {
    // end() erases under this mutex and wake_all iterates under it, so a queue that has finished
    // end() is not woken afterwards.
    std::mutex mutex;
    std::unordered_set<ThreadQueue*> queues;
};

LiveQueues& live_queues()
{
    // Never destroyed: threads may end (and unregister) while the process exits.
    static auto* queues = new LiveQueues;
    return *queues;
}

// Ends the thread's queue when the thread ends. The plain pointer outlives the holder, so a
// call into the layer made after the holder's destruction (a static destructor at exit) still
// finds out that the thread has ended.
struct CurrentQueue {
    // Windows and senders can hold the queue too; the destructor ends it first, so any holder that
    // outlives the thread sees an ended queue.
    std::shared_ptr<ThreadQueue> queue;
    CurrentQueue() = default;
    CurrentQueue(CurrentQueue const&) = delete;
    CurrentQueue& operator=(CurrentQueue const&) = delete;
    ~CurrentQueue()
    {
        if (queue) {
            queue->end();
            forget_windows_of(queue.get());
        }
    }
};

thread_local CurrentQueue t_current;
// A bool has no destructor, so it stays readable after t_current is gone.
thread_local bool t_thread_ended = false;

// The back end last installed by any thread; each queue also keeps its own in m_backend.
std::atomic<Backend*> g_backend { nullptr };

} // namespace

ThreadQueue::ThreadQueue()
    : m_thread(std::this_thread::get_id())
{ }

std::shared_ptr<ThreadQueue> ThreadQueue::current()
{
    // After the thread has ended, each call gets a new queue that is already ended: posts to it
    // fail, calls answer 0, and it never joins the live set.
    if (t_thread_ended) {
        auto ended = std::make_shared<ThreadQueue>();
        ended->end();
        return ended;
    }
    if (!t_current.queue) {
        t_current.queue = std::make_shared<ThreadQueue>();
        auto& live = live_queues();
        std::lock_guard lock(live.mutex);
        live.queues.insert(t_current.queue.get());
    }
    return t_current.queue;
}

void ThreadQueue::wake_all()
{
    auto& live = live_queues();
    std::lock_guard lock(live.mutex);
    for (auto* queue : live.queues)
        queue->wake();
}

bool ThreadQueue::post(Message const& message)
{
    std::lock_guard lock(m_mutex);
    if (m_ended)
        return false;
    m_posted.push_back(message);
    wake_locked();
    return true;
}

LResult ThreadQueue::call(Message const& message, std::function<LResult()> action)
{
    auto sender = current();
    // Only a pointer to this stack Call is queued; it stays valid because this function returns
    // only after done is set, either by run_calls or by end() completing it with 0.
    Call call { message, std::move(action), sender.get() };
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
            return 0;
        m_calls.push_back(&call);
        wake_locked();
    }
    // Wait on our own queue, answering whatever is sent to us meanwhile: the owner may be
    // sending back to one of our windows while it handles our call.
    std::unique_lock lock(sender->m_mutex);
    // complete() writes done under sender->m_mutex and notifies under it, so checking done under
    // the same lock cannot miss the wake-up.
    while (!call.done) {
        if (!sender->m_calls.empty()) {
            // run_calls locks this same mutex, so it is released first.
            lock.unlock();
            sender->run_calls();
            lock.lock();
            continue;
        }
        sender->m_condition.wait(lock);
    }
    return call.result;
}

void ThreadQueue::complete(Call& call, LResult result)
{
    // The sender wakes up and returns as soon as it sees done: touch nothing after unlocking.
    std::lock_guard lock(call.sender->m_mutex);
    call.result = result;
    call.done = true;
    call.sender->m_condition.notify_all();
}

bool ThreadQueue::run_calls()
{
    bool ran = false;
    // Each call is taken under the lock and run unlocked, so a handler may post, call or set
    // timers here; calls queued meanwhile are picked up by the same loop.
    for (;;) {
        Call* call = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_calls.empty())
                break;
            call = m_calls.front();
            m_calls.pop_front();
        }
        ran = true;
        // Completes the call even when the handler throws, so that the sender never hangs.
        struct Completion {
            explicit Completion(Call& sent)
                : call(sent)
            { }
            Completion(Completion const&) = delete;
            Completion& operator=(Completion const&) = delete;
            ~Completion() { complete(call, result); }
            Call& call;
            LResult result { 0 };
        } completion { *call };
        auto const& message = call->message;
        // A call with an action runs it; a plain message goes to the window's handler through
        // deliver.
        completion.result
            = call->action ? call->action() : deliver(message.window, message.message, message.wparam, message.lparam);
    }
    return ran;
}

std::optional<Message> ThreadQueue::take_posted(QuitHandling quit)
{
    std::lock_guard lock(m_mutex);
    if (m_posted.empty())
        return std::nullopt;
    // With Leave, a Quit at the front stays queued and nothing is returned, so posted messages
    // behind it wait too.
    if (quit == QuitHandling::Leave && m_posted.front().message == messages::Quit)
        return std::nullopt;
    auto message = m_posted.front();
    m_posted.pop_front();
    return message;
}

std::optional<Message> ThreadQueue::take_due_timer(std::chrono::milliseconds now)
{
    std::lock_guard lock(m_mutex);
    auto earliest = m_timers.end();
    // Among timers due by now, the earliest due time wins, and ties go to the lower sequence, that
    // is, the timer set first.
    for (auto timer = m_timers.begin(); timer != m_timers.end(); ++timer) {
        if (timer->due > now)
            continue;
        if (earliest == m_timers.end() || timer->due < earliest->due
            || (timer->due == earliest->due && timer->sequence < earliest->sequence))
            earliest = timer;
    }
    if (earliest == m_timers.end())
        return std::nullopt;
    // Re-armed in place: due 100, period 20, now 145 gives 100 + 20 × (45 / 20 + 1) = 160.
    earliest->due = next_due(earliest->due, earliest->period, now);
    return Message { earliest->window, messages::Timer, earliest->id, 0 };
}

std::optional<std::chrono::milliseconds> ThreadQueue::next_timer_due()
{
    std::lock_guard lock(m_mutex);
    if (m_timers.empty())
        return std::nullopt;
    return std::ranges::min_element(m_timers, {}, &Timer::due)->due;
}

bool ThreadQueue::has_work_locked() const
{
    // Timers do not count as work; a wait reaches them only through its timeout.
    return !m_posted.empty() || !m_calls.empty();
}

void ThreadQueue::wait(std::optional<std::chrono::milliseconds> timeout)
{
    std::unique_lock lock(m_mutex);
    // A wake-up that came before this wait makes it return at once and is consumed, so the next
    // wait blocks again.
    if (has_work_locked() || m_woken || m_ended) {
        m_woken = false;
        return;
    }
    auto ready = [this] { return has_work_locked() || m_woken; };
    if (timeout)
        m_condition.wait_for(lock, *timeout, ready);
    else
        m_condition.wait(lock, ready);
    m_woken = false;
}

bool ThreadQueue::set_timer(
    WindowHandle window, std::uintptr_t id, std::chrono::milliseconds period, std::chrono::milliseconds now)
{
    std::lock_guard lock(m_mutex);
    if (m_ended)
        return false;
    auto timer = std::ranges::find_if(m_timers, [&](Timer const& t) { return t.window == window && t.id == id; });
    if (timer == m_timers.end())
        timer = m_timers.insert(m_timers.end(), Timer { window, id });
    timer->period = period;
    // For example, now 1007 and period 100 give due 1107, and (1107 + 10) / 20 = 55 beats aligns
    // it to 1100; a 30 ms period stays at 1037.
    timer->due = first_due(now, period);
    // A fresh sequence puts a restarted timer after every timer set earlier that falls due at the
    // same moment.
    timer->sequence = ++m_timer_sequence;
    wake_locked(); // a waiting loop computes its deadline again
    return true;
}

bool ThreadQueue::kill_timer(WindowHandle window, std::uintptr_t id)
{
    std::lock_guard lock(m_mutex);
    return std::erase_if(m_timers, [&](Timer const& t) { return t.window == window && t.id == id; }) > 0;
}

void ThreadQueue::kill_timers(WindowHandle window)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_timers, [&](Timer const& t) { return t.window == window; });
}

void ThreadQueue::wake()
{
    std::lock_guard lock(m_mutex);
    wake_locked();
}

void ThreadQueue::wake_locked()
{
    // The flag is kept as well as notifying, so a wake before wait() starts still makes that wait
    // return.
    m_woken = true;
    m_condition.notify_all();
    if (auto* backend = m_backend.load())
        backend->wake();
}

void ThreadQueue::set_backend(Backend* backend)
{
    std::lock_guard lock(m_mutex);
    m_backend = backend;
}

void ThreadQueue::end()
{
    // Calls are swapped out under the lock and completed after it is released, so this mutex is
    // never held while complete() takes a sender's.
    std::deque<Call*> calls;
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so any post, call or set_timer that takes the lock afterwards fails.
        m_ended = true;
        calls.swap(m_calls);
        m_posted.clear();
        m_timers.clear();
        m_backend = nullptr;
    }
    for (auto* call : calls)
        complete(*call, 0);
    if (is_current())
        t_thread_ended = true;
    auto& live = live_queues();
    std::lock_guard lock(live.mutex);
    // Leaving the live set stops wake_all from touching this queue.
    live.queues.erase(this);
}

} // namespace velmora::platform::detail

namespace velmora::platform {

void install_backend(Backend* backend)
{
    // The calling thread's queue gets the back end too, so its wake-ups reach that back end's
    // loop.
    detail::ThreadQueue::current()->set_backend(backend);
    detail::g_backend = backend;
}

Backend* installed_backend()
{
    return detail::g_backend;
}

} // namespace velmora::platform
