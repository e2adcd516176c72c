#include "platform/core/clock.h"
#include "platform/core/message_loop.h"
#include "platform/core/timer_beat.h"
#include "recording_window.h"

#include <future>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace velmora::platform::test {
namespace {

using namespace messages;
using std::chrono::milliseconds;

struct Firing {
    WParam id;
    long long at;
    bool operator==(Firing const&) const = default;
};

// A window that notes (timer id, time) for each Timer and kills the one-shot ids it is given.
class TimerWindow {
public:
    explicit TimerWindow(std::set<WParam> one_shot = {})
        : m_one_shot(std::move(one_shot))
        , m_window("Timers", "", [this](WindowHandle self, unsigned message, WParam id, LParam) -> LResult {
            if (message != Timer)
                return 0;
            m_firings.push_back({ id, clock().now().count() });
            if (m_one_shot.contains(id))
                kill_timer(self, id);
            if (on_timer)
                on_timer(self, id);
            return 0;
        })
    { }
    WindowHandle handle() const { return m_window.handle(); }
    std::vector<Firing> const& firings() const { return m_firings; }
    std::function<void(WindowHandle, WParam)> on_timer;

private:
    std::set<WParam> m_one_shot;
    std::vector<Firing> m_firings;
    RecordingWindow m_window;
};

TEST(Timer, TimersFireInOrderOfDueTimeAndTiesInOrderOfSetting)
{
    ManualClock clock;
    TimerWindow window({ 3 });
    set_timer(window.handle(), 1, 30);
    set_timer(window.handle(), 2, 10);
    set_timer(window.handle(), 3, 0);
    set_timer(window.handle(), 4, 10);

    clock.advance(milliseconds(30));
    EXPECT_EQ(window.firings(),
        (std::vector<Firing> {
            { 3, 0 }, { 2, 10 }, { 4, 10 }, { 2, 20 }, { 4, 20 }, { 1, 30 }, { 2, 30 }, { 4, 30 } }));
    EXPECT_EQ(clock.now(), milliseconds(30));
}

TEST(Timer, PeriodZeroFiresOnTheNextLoopTurnWithoutTimePassing)
{
    ManualClock clock;
    TimerWindow window({ 9 });
    ASSERT_TRUE(set_timer(window.handle(), 9, 0));
    Message message;
    ASSERT_TRUE(peek_message(message));
    EXPECT_EQ(message.message, Timer);
    EXPECT_EQ(message.wparam, 9u);
    dispatch_message(message);
    EXPECT_FALSE(peek_message(message)); // killed in its handler
    EXPECT_EQ(window.firings(), (std::vector<Firing> { { 9, 0 } }));

    // Not killed, a period-0 timer repeats every millisecond instead of spinning.
    set_timer(window.handle(), 8, 0);
    clock.advance(milliseconds(3));
    EXPECT_EQ(window.firings().size(), 5u);
}

TEST(Timer, ResettingRestartsAndKillingInsideTheHandlerStopsIt)
{
    ManualClock clock;
    TimerWindow window;
    window.on_timer = [](WindowHandle self, WParam id) {
        if (id == 1) {
            kill_timer(self, 1);
            EXPECT_FALSE(kill_timer(self, 1)); // idempotent
            set_timer(self, 2, 50); // restarted from now, by another timer's handler
        }
        if (id == 2)
            set_timer(self, 2, 25); // re-set inside its own handler
    };
    set_timer(window.handle(), 1, 100);
    set_timer(window.handle(), 2, 100);
    clock.advance(milliseconds(60));
    set_timer(window.handle(), 1, 100); // restarted at 60: due at 160, not 100
    clock.advance(milliseconds(140)); // to 200
    EXPECT_EQ(window.firings(), (std::vector<Firing> { { 2, 100 }, { 2, 125 }, { 2, 150 }, { 1, 160 } }));
}

// Timers whose periods are multiples of the 20 ms beat fire in the same wake-ups, however far
// apart they were set.
TEST(Timer, TimersOnTheBeatFireTogether)
{
    ManualClock clock;
    TimerWindow window;
    clock.advance(milliseconds(3));
    set_timer(window.handle(), 1, 20); // first due at 20, not 23
    clock.advance(milliseconds(50));
    set_timer(window.handle(), 2, 100); // set at 53: first due at 160, with the 20 ms timer
    clock.advance(milliseconds(107)); // to 160
    std::vector<Firing> expected { { 1, 20 }, { 1, 40 }, { 1, 60 }, { 1, 80 }, { 1, 100 }, { 1, 120 }, { 1, 140 },
        { 1, 160 }, { 2, 160 } };
    EXPECT_EQ(window.firings(), expected);
}

TEST(Timer, DueTimes)
{
    using detail::first_due;
    using detail::next_due;
    struct Row {
        long long now, period, first;
    };
    for (auto [now, period, first] : std::vector<Row> {
             { 0, 100, 100 }, // on the beat already
             { 57, 100, 160 }, // to the nearest beat, later
             { 3, 100, 100 }, // to the nearest beat, earlier
             { 41, 20, 60 }, { 3, 25, 28 }, // not a multiple of the beat: a period from now
             { 3, 10, 13 }, // shorter than the beat
             { 3, 0, 3 }, // the next loop turn
         })
        EXPECT_EQ(first_due(milliseconds(now), milliseconds(period)), milliseconds(first)) << now << " " << period;

    struct Next {
        long long due, period, now, next;
    };
    for (auto [due, period, now, next] : std::vector<Next> {
             { 100, 20, 100, 120 }, // on time
             { 100, 20, 107, 120 }, // a little late: the phase stays
             { 100, 20, 171, 180 }, // behind by several periods: fires once, then on its phase
             { 100, 0, 107, 108 }, // period 0: every millisecond
         })
        EXPECT_EQ(next_due(milliseconds(due), milliseconds(period), milliseconds(now)), milliseconds(next))
            << due << " " << period << " " << now;
}

TEST(Timer, TimersOfADestroyedWindowNeverFire)
{
    ManualClock clock;
    TimerWindow kept;
    auto const doomed
        = create_window(WindowSpec { "Doomed", "", 0, [](WindowHandle, unsigned message, WParam, LParam) -> LResult {
                                        EXPECT_NE(message, Timer);
                                        return 0;
                                    } });
    set_timer(doomed, 1, 10);
    set_timer(kept.handle(), 1, 10);
    destroy_window(doomed);
    EXPECT_FALSE(kill_timer(doomed, 1));
    clock.advance(milliseconds(20));
    EXPECT_EQ(kept.firings().size(), 2u);
}

TEST(Timer, ALoopOnAnotherThreadSeesTheManualClockMove)
{
    ManualClock clock;
    std::promise<WindowHandle> created;
    std::thread loop([&] {
        TimerWindow window;
        window.on_timer = [](WindowHandle self, WParam) { post_message(self, Quit); };
        set_timer(window.handle(), 7, 1000);
        created.set_value(window.handle());
        run_message_loop();
        EXPECT_EQ(window.firings(), (std::vector<Firing> { { 7, 1000 } }));
    });
    created.get_future().get();
    clock.advance(milliseconds(1000));
    loop.join();
}

TEST(Timer, TheRealClockWakesTheLoopWhenATimerFallsDue)
{
    TimerWindow window({ 1 });
    window.on_timer = [](WindowHandle self, WParam) { post_message(self, Quit); };
    auto const start = clock().now();
    set_timer(window.handle(), 1, 5);
    run_message_loop();
    ASSERT_EQ(window.firings().size(), 1u);
    EXPECT_GE(clock().now() - start, milliseconds(5));
}

} // namespace
} // namespace velmora::platform::test
