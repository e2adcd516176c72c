/*
 * Tests the core window table and message queue through their public calls: creation and
 * destruction, lookup by class and caption, ownership cascades, visibility, and the posted-message
 * loop. Each test builds windows with RecordingWindow or create_window and drives them with
 * send_message, post_message, peek_message or run_message_loop. It then checks the order of
 * messages the handler recorded and what the calls return for handles that are already dead. Tests
 * that read the queue expect it to hold only what they posted themselves.
 */
#include "platform/core/message_loop.h"
#include "recording_window.h"

#include <gtest/gtest.h>
#include <memory>

namespace velmora::platform::test {
namespace {

using namespace messages;

TEST(Window, LivesFromCreateToDestroyAndIsDeadAfterwards)
{
    // The handler answers User with wparam plus lparam, so 40 and 2 give 42, and answers any other
    // message with 0.
    auto window = std::make_unique<RecordingWindow>(
        "MainWndCls", "Velmora", [](WindowHandle, unsigned message, WParam wparam, LParam lparam) -> LResult {
            return message == User ? static_cast<LResult>(wparam) + lparam : 0;
        });
    // The handle is kept apart from the object so it can be probed after the window behind it is
    // destroyed.
    auto const handle = window->handle();
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(is_window(handle));
    EXPECT_EQ(window_class(handle), "MainWndCls");
    EXPECT_EQ(window_caption(handle), "Velmora");
    EXPECT_EQ(send_message(handle, User, 40, 2), 42);

    // Destroy is delivered during destroy_window itself, so the record already holds Create, User,
    // Destroy in that order.
    ASSERT_TRUE(destroy_window(handle));
    EXPECT_EQ(window->messages(), (std::vector<unsigned> { Create, User, Destroy }));

    // A dead handle answers 0 and accepts nothing, without reaching the old handler.
    EXPECT_FALSE(is_window(handle));
    EXPECT_EQ(send_message(handle, User, 1, 2), 0);
    EXPECT_FALSE(post_message(handle, User));
    EXPECT_FALSE(set_timer(handle, 1, 10));
    EXPECT_FALSE(set_window_caption(handle, "x"));
    EXPECT_FALSE(destroy_window(handle));
    EXPECT_EQ(window_caption(handle), "");
    // The record still holds only Create, User and Destroy, so none of the failing calls above
    // reached the handler.
    EXPECT_EQ(window->received().size(), 3u);
}

TEST(Window, FindWindowReturnsTheFirstMatchInCreationOrder)
{
    RecordingWindow first("MainWndCls", "Velmora");
    RecordingWindow other_caption("MainWndCls", "Other");
    RecordingWindow panel("Panel", "PlayList");
    RecordingWindow second("MainWndCls", "Velmora");

    struct Case {
        char const* class_name;
        char const* caption;
        WindowHandle expected;
    };
    // A null or empty class, or a null caption, matches any window. Given texts must match
    // exactly, so a different case or a trailing space finds nothing, and a class and caption
    // taken from two different windows find nothing either.
    Case const cases[] = {
        { "MainWndCls", "Velmora", first.handle() },
        { nullptr, "PlayList", panel.handle() },
        { "", "Other", other_caption.handle() },
        { "MainWndCls", nullptr, first.handle() },
        { "Panel", "Velmora", 0 },
        { "mainwndcls", nullptr, 0 }, // protocol texts compare exactly
        { "MainWndCls", "Velmora ", 0 },
    };
    for (auto const& [class_name, caption, expected] : cases)
        EXPECT_EQ(find_window(class_name, caption), expected)
            << (class_name ? class_name : "(null)") << " / " << (caption ? caption : "(null)");

    // Destroying the first match uncovers the later window with the same texts. Renaming that one
    // then makes it findable only under its new caption.
    destroy_window(first.handle());
    EXPECT_EQ(find_window("MainWndCls", "Velmora"), second.handle());
    set_window_caption(second.handle(), "Renamed");
    EXPECT_EQ(find_window("MainWndCls", "Velmora"), 0u);
    EXPECT_EQ(find_window(nullptr, "Renamed"), second.handle());
}

TEST(Window, CreateFailsWhenTheHandlerRefusesCreateOrTheOwnerIsNoWindow)
{
    std::vector<unsigned> seen;
    // Answering -1 to Create refuses the window. It still gets Destroy, create_window returns 0,
    // and no lookup finds it afterwards.
    auto const refused
        = create_window(WindowSpec { "Refused", "", 0, [&](WindowHandle, unsigned message, WParam, LParam) -> LResult {
                                        seen.push_back(message);
                                        return message == Create ? -1 : 0;
                                    } });
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(seen, (std::vector<unsigned> { Create, Destroy }));
    EXPECT_EQ(find_window("Refused", nullptr), 0u);

    // An owner handle that names no window makes creation fail with 0.
    EXPECT_EQ(create_window(WindowSpec { "Orphan", "", 0x7fffffff, {} }), 0u);
    // A window without a handler is valid and answers 0.
    auto const silent = create_window(WindowSpec { "Silent" });
    ASSERT_NE(silent, 0u);
    EXPECT_EQ(send_message(silent, User), 0);
    EXPECT_TRUE(destroy_window(silent));
}

TEST(Window, DestroyTakesOwnedWindowsFirstMostRecentFirst)
{
    std::vector<WindowHandle> destroyed;
    // Each window made here records its own handle when Destroy reaches it, so the vector gives
    // the order of destruction.
    auto make = [&](WindowHandle owner) {
        return create_window(
            WindowSpec { "Owned", "", owner, [&](WindowHandle window, unsigned message, WParam, LParam) -> LResult {
                            if (message == Destroy)
                                destroyed.push_back(window);
                            return 0;
                        } });
    };
    // owner owns first and second, first owns grandchild, and they are created in that order.
    auto const owner = make(0);
    auto const first = make(owner);
    auto const grandchild = make(first);
    auto const second = make(owner);
    EXPECT_EQ(window_owner(first), owner);

    // Owned windows go before their owner, the most recently created first, and each one's own
    // subtree goes before it. That gives second, then grandchild, then first, and owner last.
    ASSERT_TRUE(destroy_window(owner));
    EXPECT_EQ(destroyed, (std::vector<WindowHandle> { second, grandchild, first, owner }));
    for (auto window : { owner, first, grandchild, second })
        EXPECT_FALSE(is_window(window));
}

TEST(Window, AHandlerMayDestroyItsOwnWindow)
{
    bool destroy_again = true;
    // On Close the handler destroys its own window and answers 1. The nested destroy_window that
    // runs from Destroy must return false, because the window is already being destroyed.
    RecordingWindow window("Self", "", [&](WindowHandle self, unsigned message, WParam, LParam) -> LResult {
        if (message == Close)
            return destroy_window(self) ? 1 : 0;
        if (message == Destroy)
            destroy_again = destroy_window(self); // already on its way out
        return 0;
    });
    EXPECT_EQ(send_message(window.handle(), Close), 1);
    EXPECT_FALSE(is_window(window.handle()));
    EXPECT_FALSE(destroy_again);
}

TEST(Window, VisibilityChangesSendShowWindowOnce)
{
    RecordingWindow window;
    EXPECT_FALSE(is_window_visible(window.handle()));
    // Showing an already shown window still returns true. Only a real change sends ShowWindow,
    // with wparam 1 for shown and 0 for hidden, so the record holds just two of them.
    EXPECT_TRUE(set_window_visible(window.handle(), true));
    EXPECT_TRUE(set_window_visible(window.handle(), true));
    EXPECT_TRUE(is_window_visible(window.handle()));
    EXPECT_TRUE(set_window_visible(window.handle(), false));
    EXPECT_EQ(
        window.received(), (std::vector<Received> { { Create, 0, 0 }, { ShowWindow, 1, 0 }, { ShowWindow, 0, 0 } }));
}

TEST(MessageLoop, PostedMessagesArriveInOrderAndQuitEndsTheLoop)
{
    RecordingWindow window;
    // A hundred numbered posts check that the queue keeps posting order.
    for (WParam number = 1; number <= 100; ++number)
        ASSERT_TRUE(post_message(window.handle(), User, number));
    post_message(window.handle(), Command, 5001);
    // Quit is queued after the Command, so the loop returns the code 7 given here and leaves the
    // later User 999 in the queue.
    post_quit_message(7);
    post_message(window.handle(), User, 999); // after Quit: stays queued

    // The translate hook eats the command before dispatch.
    std::vector<WParam> translated;
    // The hook returns true only for Command, which consumes it before dispatch. The window
    // therefore receives Create plus the 100 Users, with User n at index n.
    int const exit_code = run_message_loop([&](Message const& message) {
        if (message.message != Command)
            return false;
        translated.push_back(message.wparam);
        return true;
    });
    EXPECT_EQ(exit_code, 7);
    EXPECT_EQ(translated, (std::vector<WParam> { 5001 }));
    ASSERT_EQ(window.received().size(), 101u);
    for (WParam number = 1; number <= 100; ++number)
        EXPECT_EQ(window.received()[number].wparam, number);

    // The loop stopped at Quit, so the post queued after it is the one message left.
    Message left;
    ASSERT_TRUE(peek_message(left));
    EXPECT_EQ(left.wparam, 999u);
    EXPECT_FALSE(peek_message(left));
}

TEST(MessageLoop, MessagesForWindowsDestroyedBeforeDeliveryAreDropped)
{
    RecordingWindow kept;
    std::vector<unsigned> doomed_saw;
    auto const doomed
        = create_window(WindowSpec { "Doomed", "", 0, [&](WindowHandle, unsigned message, WParam, LParam) -> LResult {
                                        doomed_saw.push_back(message);
                                        return 0;
                                    } });
    // Both windows get a post before doomed is destroyed. Destroying it drops its queued User 1,
    // so only kept's post comes out, and doomed never saw a User.
    post_message(doomed, User, 1);
    post_message(kept.handle(), User, 2);
    destroy_window(doomed);

    Message message;
    ASSERT_TRUE(peek_message(message));
    EXPECT_EQ(message.window, kept.handle());
    EXPECT_EQ(message.wparam, 2u);
    EXPECT_FALSE(peek_message(message));
    EXPECT_EQ(doomed_saw, (std::vector<unsigned> { Create, Destroy }));

    // A queued post and a due timer of a window destroyed now go the same way.
    set_timer(kept.handle(), 1, 0);
    post_message(kept.handle(), User, 3);
    // The zero-period timer and the post both belong to kept, so destroying kept leaves nothing to
    // peek.
    destroy_window(kept.handle());
    EXPECT_FALSE(peek_message(message));
}

TEST(MessageLoop, WindowZeroPostsToTheThreadAndDispatchIgnoresIt)
{
    // Window 0 addresses the thread itself. get_message returns the message with window 0, and
    // dispatch has no handler to call, so it answers 0.
    ASSERT_TRUE(post_message(0, User + 5, 11, 12));
    Message message;
    ASSERT_TRUE(get_message(message));
    EXPECT_EQ(message.window, 0u);
    EXPECT_EQ(message.message, User + 5);
    EXPECT_EQ(message.wparam, 11u);
    EXPECT_EQ(dispatch_message(message), 0);
}

} // namespace
} // namespace velmora::platform::test
