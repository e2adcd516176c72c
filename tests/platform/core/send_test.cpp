#include "owner_thread.h"
#include "platform/core/message_loop.h"
#include "recording_window.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace velmora::platform::test {
namespace {

using namespace messages;

TEST(CrossThreadSend, BlocksUntilTheOwnerHandledItAndReturnsItsAnswer)
{
    struct Reply {
        int body { 0 };
        std::thread::id handled_on;
    };
    OwnerThread owner([](WindowHandle, unsigned message, WParam wparam, LParam lparam) -> LResult {
        if (message != User)
            return 0;
        // The sender's record is read and written on the owner thread while the sender waits.
        auto* reply = reinterpret_cast<Reply*>(lparam);
        reply->body = static_cast<int>(wparam) * 3;
        reply->handled_on = std::this_thread::get_id();
        return 77;
    });
    // Sent from a worker, as the HTTP library delivers its replies.
    std::thread worker([&] {
        Reply reply;
        EXPECT_EQ(send_message(owner.window(), User, 14, reinterpret_cast<LParam>(&reply)), 77);
        EXPECT_EQ(reply.body, 42);
        EXPECT_EQ(reply.handled_on, owner.id());
    });
    worker.join();
}

TEST(CrossThreadSend, TheOwnerMaySendBackWhileHandlingWithoutDeadlock)
{
    // Main thread window: answers, and for User + 1 sends on to the worker's window again.
    WindowHandle worker_window = 0;
    RecordingWindow main_window("Main", "", [&](WindowHandle, unsigned message, WParam wparam, LParam) -> LResult {
        if (message == User)
            return static_cast<LResult>(wparam) + 1;
        if (message == User + 1)
            return send_message(worker_window, User + 2) * 10;
        return 0;
    });
    OwnerThread owner([&](WindowHandle, unsigned message, WParam wparam, LParam) -> LResult {
        if (message == User)
            return send_message(main_window.handle(), User, wparam) * 100;
        if (message == User + 1)
            return send_message(main_window.handle(), User + 1);
        if (message == User + 2)
            return 5;
        return 0;
    });
    worker_window = owner.window();
    EXPECT_EQ(send_message(owner.window(), User, 6), 700);
    // Three threads deep: main -> worker -> main -> worker.
    EXPECT_EQ(send_message(owner.window(), User + 1), 50);
}

TEST(CrossThreadSend, TwoThreadsSendingToEachOtherAtOnceBothGetAnswers)
{
    RecordingWindow ours(
        "Ours", "", [](WindowHandle, unsigned message, WParam, LParam) -> LResult { return message == User ? 1 : 0; });
    std::promise<WindowHandle> created;
    std::thread other([&] {
        RecordingWindow window("Other", "",
            [](WindowHandle, unsigned message, WParam, LParam) -> LResult { return message == User ? 2 : 0; });
        created.set_value(window.handle());
        for (int round = 0; round < 300; ++round)
            EXPECT_EQ(send_message(ours.handle(), User), 1);
        post_message(ours.handle(), Quit);
        run_message_loop(); // answers our remaining sends until we post Quit
    });
    auto const theirs = created.get_future().get();
    for (int round = 0; round < 300; ++round)
        EXPECT_EQ(send_message(theirs, User), 2);
    run_message_loop(); // answers their remaining sends until they post Quit
    post_message(theirs, Quit);
    other.join();
}

TEST(CrossThreadSend, AWindowWhoseThreadEndedAnswersZero)
{
    WindowHandle orphan = 0;
    std::thread([&] {
        orphan = create_window(
            WindowSpec { "Orphan", "", 0, [](WindowHandle, unsigned, WParam, LParam) -> LResult { return 9; } });
    }).join();
    EXPECT_FALSE(is_window(orphan));
    EXPECT_EQ(send_message(orphan, User), 0);
    EXPECT_FALSE(post_message(orphan, User));
    EXPECT_EQ(find_window("Orphan", nullptr), 0u);
}

TEST(CrossThreadSend, ASendQueuedWhenTheOwnerThreadEndsAnswersZero)
{
    // The owner is busy in a handler until our send is queued: a third thread sends to our
    // window, which we only answer while we wait in our own send. The owner then ends
    // without pumping again.
    std::promise<void> queued;
    RecordingWindow ours("Ours", "", [&](WindowHandle, unsigned message, WParam, LParam) -> LResult {
        if (message == User + 1)
            queued.set_value();
        return 0;
    });
    std::promise<WindowHandle> created;
    std::promise<void> busy;
    std::thread owner([&] {
        RecordingWindow window("Owner", "", [&](WindowHandle, unsigned message, WParam, LParam) -> LResult {
            if (message == User) {
                busy.set_value();
                queued.get_future().wait();
            }
            return 123;
        });
        created.set_value(window.handle());
        Message message;
        if (get_message(message))
            dispatch_message(message);
        // Ends here with our send still queued; the window dies with its thread.
    });
    auto const target = created.get_future().get();
    post_message(target, User);
    busy.get_future().wait();
    std::thread third([&] { send_message(ours.handle(), User + 1); });
    EXPECT_EQ(send_message(target, User + 2), 0);
    owner.join();
    third.join();
}

TEST(CrossThreadSend, WindowOperationsFromOtherThreadsRunOnTheOwnerThread)
{
    std::thread::id destroyed_on;
    std::thread::id shown_on;
    OwnerThread owner([&](WindowHandle, unsigned message, WParam, LParam) -> LResult {
        if (message == ShowWindow)
            shown_on = std::this_thread::get_id();
        if (message == Destroy)
            destroyed_on = std::this_thread::get_id();
        return 0;
    });
    EXPECT_TRUE(set_window_visible(owner.window(), true));
    EXPECT_TRUE(set_window_caption(owner.window(), "Moved"));
    EXPECT_EQ(window_caption(owner.window()), "Moved");
    EXPECT_TRUE(destroy_window(owner.window()));
    EXPECT_FALSE(is_window(owner.window()));
    EXPECT_EQ(shown_on, owner.id());
    EXPECT_EQ(destroyed_on, owner.id());
    // The loop of the owner still runs; a thread message ends it.
}

TEST(CrossThreadPost, PostsFromAnotherThreadArriveInOrder)
{
    RecordingWindow window;
    std::thread poster([&] {
        for (WParam number = 0; number < 2000; ++number)
            ASSERT_TRUE(post_message(window.handle(), User, number));
        post_message(window.handle(), Quit);
    });
    run_message_loop();
    poster.join();
    ASSERT_EQ(window.received().size(), 2001u);
    for (WParam number = 0; number < 2000; ++number)
        ASSERT_EQ(window.received()[number + 1].wparam, number);
}

} // namespace
} // namespace velmora::platform::test
