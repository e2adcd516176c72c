#pragma once
// One GUI session for a test program, and a loop that runs the system layer's messages (and
// with them Qt's events) until a condition holds. A guard timer wakes the loop every 20 ms so
// that a condition that never comes true ends the wait after a few seconds instead of hanging.

#include "common/messages.h"
#include "platform/core/message_loop.h"
#include "platform/gui/gui_session.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace velmora::platform::fixture {

class GuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session = std::make_unique<GuiSession>(); }
    static void TearDownTestSuite() { session.reset(); }

    // A plain message window of the test thread that carries the guard timer.
    void SetUp() override
    {
        guard = create_window(
            { "GuardWindow", "", 0, [](WindowHandle, unsigned, WParam, LParam) { return LResult(0); } });
    }
    void TearDown() override { destroy_window(guard); }

    // Dispatches messages until the condition holds; false after the time limit.
    bool run_until(std::function<bool()> const& condition, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        constexpr std::uintptr_t guard_timer = 1;
        set_timer(guard, guard_timer, 20);
        auto deadline = std::chrono::steady_clock::now() + limit;
        Message message;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline || !get_message(message))
                break;
            dispatch_message(message);
        }
        kill_timer(guard, guard_timer);
        return condition();
    }

    static inline std::unique_ptr<GuiSession> session;
    WindowHandle guard { 0 };
};

} // namespace velmora::platform::fixture
