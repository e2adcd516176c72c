// Desktop-wide keys on a real X server (Xvfb): a grabbed key is reported whichever window has
// the focus and whatever the lock keys say, a key another client holds is refused without
// leaving half a grab behind, and keys that name nothing are refused before X sees them.

#include "platform/gui/key_symbols.h"
#include "platform/gui/x11_key_grabs.h"
#include "tests/platform/gui/key_grab_holder.h"

#include <X11/keysym.h>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <poll.h>
#include <vector>
#include <xcb/xcb.h>

namespace velmora::platform {
namespace {

using namespace std::chrono_literals;

class X11KeyGrabsTest : public ::testing::Test {
protected:
    // Xvfb starts afresh when its last client leaves, and refuses connections meanwhile: one
    // connection stays for the whole suite.
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY"))
            keep_server = xcb_connect(nullptr, nullptr);
    }
    static void TearDownTestSuite()
    {
        if (keep_server)
            xcb_disconnect(keep_server);
        keep_server = nullptr;
    }

    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "key grabs need an X display (run under xvfb-run)";
        auto connected = X11KeyGrabs::connect();
        ASSERT_TRUE(connected) << connected.error();
        grabs = std::move(*connected);
    }

    // The identifiers reported while `keys` are typed (xdotool), within a second.
    std::vector<int> press(std::string const& keys)
    {
        EXPECT_EQ(std::system(("xdotool key " + keys).c_str()), 0);
        std::vector<int> pressed;
        auto const deadline = std::chrono::steady_clock::now() + 1s;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd watched { grabs->fd(), POLLIN, 0 };
            ::poll(&watched, 1, 50);
            grabs->read_events([&](int identifier) { pressed.push_back(identifier); });
            if (!pressed.empty())
                break;
        }
        return pressed;
    }

    static inline xcb_connection_t* keep_server { nullptr };
    std::unique_ptr<X11KeyGrabs> grabs;
};

TEST_F(X11KeyGrabsTest, AGrabbedKeyIsReportedWithAndWithoutTheLocks)
{
    ASSERT_TRUE(grabs->grab(3, ModControl | ModAlt, 0x4E));
    ASSERT_TRUE(grabs->grab(8, ModShift, 0x74)); // Shift+F5
    EXPECT_EQ(press("ctrl+alt+n"), std::vector<int> { 3 });
    EXPECT_EQ(press("shift+F5"), std::vector<int> { 8 });
    EXPECT_TRUE(press("ctrl+n").empty()) << "other modifiers are another key";

    std::system("xdotool key Caps_Lock");
    EXPECT_EQ(press("ctrl+alt+n"), std::vector<int> { 3 }) << "with Caps Lock on";
    std::system("xdotool key Num_Lock");
    EXPECT_EQ(press("ctrl+alt+n"), std::vector<int> { 3 }) << "with Caps Lock and Num Lock on";
    std::system("xdotool key Caps_Lock");
    EXPECT_EQ(press("ctrl+alt+n"), std::vector<int> { 3 }) << "with Num Lock on";
    std::system("xdotool key Num_Lock");

    EXPECT_TRUE(grabs->release(3));
    EXPECT_FALSE(grabs->release(3));
    EXPECT_TRUE(press("ctrl+alt+n").empty());
    EXPECT_EQ(press("shift+F5"), std::vector<int> { 8 });
}

TEST_F(X11KeyGrabsTest, AKeyAnotherClientHoldsIsRefusedAndLeavesNoHalfGrab)
{
    {
        test::KeyGrabHolder const other(XK_g, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        ASSERT_TRUE(other.grabbed());
        auto const refused = grabs->grab(5, ModControl | ModAlt, 0x47);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().find("another program"), std::string::npos) << refused.error();
        EXPECT_TRUE(grabs->grab(6, ModControl | ModAlt, 0x48)) << "other keys are still ours";
        // Our Caps Lock variant of the refused key was taken and must have been given back.
        test::KeyGrabHolder const third(XK_g, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK);
        EXPECT_TRUE(third.grabbed());
    }
    EXPECT_TRUE(grabs->grab(5, ModControl | ModAlt, 0x47)) << "free again once the other client is gone";
}

TEST_F(X11KeyGrabsTest, KeysThatNameNothingAreRefused)
{
    struct Case {
        unsigned modifiers;
        unsigned virtual_key;
        std::string_view reason;
    };
    Case const cases[] = {
        { ModControl, 0, "every key" },
        { 0, 0x07, "no key symbol" },
        { ModControl, 0x11, "no key symbol" },
        { 0x10, 0x41, "modifier" },
        { 99999, 0x41, "modifier" },
        { ModControl, 0xFFFFFFFF, "no key symbol" },
    };
    for (auto const& refused : cases) {
        auto const result = grabs->grab(9, refused.modifiers, refused.virtual_key);
        ASSERT_FALSE(result) << refused.virtual_key;
        EXPECT_NE(result.error().find(refused.reason), std::string::npos) << result.error();
    }
    ASSERT_TRUE(grabs->grab(1, ModAlt | ModShift, 0x4A));
    auto const twice = grabs->grab(2, ModAlt | ModShift, 0x4A);
    ASSERT_FALSE(twice) << "one key, one hot key";
    EXPECT_NE(twice.error().find("hot key 1"), std::string::npos) << twice.error();
    EXPECT_TRUE(grabs->grab(1, ModAlt | ModShift, 0x4A)) << "an identifier may take its own key again";
}

} // namespace
} // namespace velmora::platform
