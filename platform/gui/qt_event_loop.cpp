#include "platform/gui/qt_event_loop.h"

#include "common/messages.h"
#include "platform/core/backend.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <cassert>
#include <limits>

namespace velmora::platform {
namespace {

// Messages dispatched before Qt's own events get a turn.
constexpr int batch_size = 64;

QEvent::Type wake_event_type()
{
    static int const type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
}

int native_loop_level()
{
    return QThread::currentThread()->loopLevel();
}

} // namespace

struct QtEventLoop::Loop {
    enum class Kind { Runner, Taker };
    Kind kind;
    int level; // the native loop level at which this loop takes its messages
    QEventLoop* native { nullptr }; // the runner's loop; the taker's wait while it waits
    TranslateHook const* translate { nullptr };
    std::optional<Message> quit; // a Quit a nested loop took for this taker
    bool ending { false }; // the runner's loop was told to exit

    bool owns(int native_level) const
    {
        if (kind == Kind::Runner)
            return native_level == level;
        return native_level == level || (native && native_level == level + 1);
    }
};

// Keeps a loop on the stack while it runs.
class QtEventLoop::LoopScope {
public:
    LoopScope(QtEventLoop& owner, Loop& loop)
        : m_owner(owner)
        , m_loop(loop)
    {
        m_owner.m_loops.push_back(&m_loop);
    }
    ~LoopScope()
    {
        assert(!m_owner.m_loops.empty() && m_owner.m_loops.back() == &m_loop);
        m_owner.m_loops.pop_back();
    }
    LoopScope(LoopScope const&) = delete;
    LoopScope& operator=(LoopScope const&) = delete;

private:
    QtEventLoop& m_owner;
    Loop& m_loop;
};

QtEventLoop::QtEventLoop(std::function<void()> at_each_turn)
    : m_at_each_turn(std::move(at_each_turn))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer could fire a layer's timer late
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { serve(); });
}

QtEventLoop::~QtEventLoop() = default;

int QtEventLoop::run(TranslateHook const& translate)
{
    if (m_unclaimed_quit)
        return static_cast<int>(std::exchange(m_unclaimed_quit, std::nullopt)->wparam);
    QEventLoop native;
    Loop loop { Loop::Kind::Runner, native_loop_level() + 1, &native, &translate };
    LoopScope scope(*this, loop);
    wake(); // what waits already is served as soon as the loop runs
    return native.exec();
}

bool QtEventLoop::take(Message& message, bool wait)
{
    if (m_unclaimed_quit) {
        message = *std::exchange(m_unclaimed_quit, std::nullopt);
        return true;
    }
    Loop loop { Loop::Kind::Taker, native_loop_level() };
    LoopScope scope(*this, loop);
    // Native events get a turn between any two messages, even when the queue never empties.
    QCoreApplication::processEvents();
    for (;;) {
        if (loop.quit) {
            message = *loop.quit;
            return true;
        }
        backend_support::run_sent_calls();
        if (backend_support::take_next_message(message))
            return true;
        if (!wait)
            return false;
        QEventLoop native;
        loop.native = &native;
        arm_timer();
        native.exec();
        loop.native = nullptr;
    }
}

void QtEventLoop::wake()
{
    if (!m_wake_posted.exchange(true))
        QCoreApplication::postEvent(this, new QEvent(wake_event_type()));
}

bool QtEventLoop::event(QEvent* event)
{
    if (event->type() != wake_event_type())
        return QObject::event(event);
    m_wake_posted = false; // before looking at the queue: a later wake-up posts again
    serve();
    return true;
}

void QtEventLoop::serve()
{
    m_at_each_turn();
    backend_support::run_sent_calls();
    int const level = native_loop_level();
    Loop* innermost = m_loops.empty() ? nullptr : m_loops.back();
    if (innermost && innermost->owns(level)) {
        if (innermost->kind == Loop::Kind::Taker) {
            if (innermost->native)
                innermost->native->exit(0);
            return;
        }
        if (innermost->ending)
            return;
        dispatch_ready(innermost);
    } else if (level > 0) {
        dispatch_ready(nullptr); // a nested native loop serves as a modal loop does
    } else {
        return; // nobody runs a loop: the messages wait for one
    }
    arm_timer();
}

void QtEventLoop::dispatch_ready(Loop const* runner)
{
    TranslateHook const* translate = runner ? runner->translate : nullptr;
    for (int turn = 0; turn < batch_size; ++turn) {
        if (runner && runner->ending)
            return; // a nested loop took a Quit for it: what was posted after stays
        backend_support::run_sent_calls();
        Message message;
        if (!backend_support::take_next_message(message))
            return;
        if (message.message == messages::Quit) {
            hand_over_quit(message);
            return;
        }
        if (!translate || !*translate || !(*translate)(message))
            dispatch_message(message);
    }
    wake(); // more may be waiting: after Qt's own events
}

void QtEventLoop::hand_over_quit(Message const& quit)
{
    if (m_loops.empty()) {
        m_unclaimed_quit = quit;
        return;
    }
    Loop& loop = *m_loops.back();
    if (loop.kind == Loop::Kind::Runner) {
        loop.ending = true;
        loop.native->exit(static_cast<int>(quit.wparam));
    } else {
        loop.quit = quit;
        if (loop.native)
            loop.native->exit(0);
    }
}

void QtEventLoop::arm_timer()
{
    auto const delay = backend_support::time_to_next_timer();
    if (!delay) {
        m_timer.stop();
        return;
    }
    auto const capped = std::min<std::chrono::milliseconds::rep>(delay->count(), std::numeric_limits<int>::max());
    m_timer.start(static_cast<int>(capped));
}

} // namespace velmora::platform
