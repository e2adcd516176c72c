#pragma once
// The GUI thread's loop over Qt. Qt's event loop is the loop: a wake-up from any thread posts
// one event whose handler serves the thread's queue (the calls other threads send, posted
// messages, due timers), and one precise timer is armed for the layer's next timer. So every
// nested Qt loop (a dialog's or a menu's exec(), a drag) serves the layer's messages as the
// Windows modal loops do, and no worker blocked in a send waits for a dialog to close.
//
// Who dispatches is decided by the native loop level the handler runs at:
// - the level of run(): messages are dispatched, the translate hook first; a Quit ends run();
// - the level of take() (get_message, peek_message) or of its wait: nothing is dispatched;
//   the taker is woken and takes the message itself;
// - a deeper level (a nested native loop): messages are dispatched without the translate
//   hook, as a modal loop does; a Quit goes to the innermost loop of ours, which ends once the
//   nested loops have ended;
// - no loop of ours and no native loop: the messages wait for a loop. Calls other threads
//   send run whenever the handler runs.
// Between two batches of messages Qt's own events get a turn, however busy the queue is.

#include "platform/core/message_loop.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class QEventLoop;

namespace velmora::platform {

class QtEventLoop final : public QObject {
public:
    // `at_each_turn` runs whenever the loop has served the queue (the back end's housekeeping).
    explicit QtEventLoop(std::function<void()> at_each_turn);
    ~QtEventLoop() override;
    QtEventLoop(QtEventLoop const&) = delete;
    QtEventLoop& operator=(QtEventLoop const&) = delete;

    // The GUI thread.
    int run(TranslateHook const&);
    bool take(Message&, bool wait);
    // Any thread: the queue has something new.
    void wake();

protected:
    bool event(QEvent*) override;

private:
    struct Loop;
    class LoopScope;

    void serve();
    void dispatch_ready(Loop const* runner); // null in a nested native loop
    void hand_over_quit(Message const&);
    void arm_timer();

    std::function<void()> m_at_each_turn;
    std::vector<Loop*> m_loops; // ours, innermost last
    std::optional<Message> m_unclaimed_quit; // a Quit no loop of ours was there to take
    QTimer m_timer;
    std::atomic<bool> m_wake_posted { false };
};

} // namespace velmora::platform
