// A skinned window built from the shipped skin's tray lyric bar, driven by pointer input the
// way a user drives it: hovering a named button shows its hovered look, clicking it sends the
// button's command to the player's window. Runs offscreen, and (label gui) in a real X window
// under Xvfb.

#include "platform/gui/window_ops.h"
#include "player/skin/skin_package.h"
#include "player/skin/skinned_window.h"
#include "tests/common/scratch_directory.h"
#include "tests/platform/gui/gui_fixture.h"

#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <map>

namespace velmora::skin {
namespace {

namespace msg = velmora::messages;

// The tray lyric bar's buttons and the commands they send (the bar's own table).
std::map<std::string, platform::WParam> const tray_commands = {
    { "PREV", 5101 },
    { "PLAY", 5102 },
    { "STOP", 5103 },
    { "NEXT", 5104 },
    { "PAUSE", 5115 },
    { "SYNC_PLUS", 5118 },
    { "SYNC_MINUS", 5119 },
    { "EXIT", 7201 },
};

// The real-window build names its suite apart, so that both runs stand out in the test list.
#ifndef TRAY_BAR_SUITE
#define TRAY_BAR_SUITE TrayBar
#endif

class TRAY_BAR_SUITE : public platform::fixture::GuiTest {
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv("QT_QPA_PLATFORM") == std::string_view("xcb") && !std::getenv("DISPLAY"))
            return; // no display: the tests skip themselves
        GuiTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        if (!session)
            GTEST_SKIP() << "real-window test without a display";
        GuiTest::SetUp();
        ASSERT_EQ(::setenv("XDG_CACHE_HOME", scratch.path().c_str(), 1), 0);
        SkinUnpacker unpacker(VELMORA_DIST_DIR);
        ASSERT_TRUE(unpacker.unpack(skins_folder(VELMORA_DIST_DIR) / std::string(default_skin_file)));
        ASSERT_TRUE(description.load(unpacker.skin_dir()));
        player = platform::create_window({ "PlayerWindow", "player", 0,
            [this](platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam) {
                if (message == msg::Command)
                    commands.push_back(wparam);
                return platform::LResult(0);
            } });
    }

    void TearDown() override
    {
        if (!session)
            return;
        platform::destroy_window(player);
        ::unsetenv("XDG_CACHE_HOME");
        GuiTest::TearDown();
    }

    test::ScratchDirectory scratch;
    SkinDescription description;
    platform::WindowHandle player { 0 };
    std::vector<platform::WParam> commands;
};

TEST_F(TRAY_BAR_SUITE, ClickOnANamedButtonSendsItsCommand)
{
    SkinnedWindow bar({ "TrayLyricBar", "Velmora tray lyric", 0, true, { "Controls" } });
    SkinSectionLoader loader(theme_none, {});
    ASSERT_TRUE(bar.load(description, "MRQIX_LYRIC", loader, 600));
    bar.set_click_handler([&](SkinControl& control) {
        if (auto found = tray_commands.find(control.name); found != tray_commands.end())
            platform::post_message(player, msg::Command, found->second);
    });
    bar.move_to({ 60, 80 });
    bar.show();
    QWidget* widget = platform::native_widget(bar.handle());
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    EXPECT_EQ(platform::client_size(bar.handle()), (platform::Size { 600, 36 }));
    EXPECT_FALSE(widget->mask().contains(QPoint(0, 0))); // shaped: the rounded corner is cut away
    EXPECT_TRUE(widget->mask().contains(QPoint(300, 18)));

    SkinControl* stop = bar.controls().find("STOP");
    ASSERT_NE(stop, nullptr);
    QPoint centre(stop->xpos + stop->width / 2, stop->ypos + stop->height / 2);
    // Beside the icon, where the hovered look lights the button's background.
    QPoint probe(stop->xpos + 3, stop->ypos + stop->height / 2);
    auto look = [&](int state) {
        auto const* image = stop->image(state);
        return image->bitmap->pixel(image->x + 3, image->y + stop->height / 2);
    };
    ASSERT_NE(look(0), look(1));

    QTest::mouseMove(widget, centre);
    ASSERT_TRUE(
        run_until([&] { return platform::from_argb(platform::window_face(bar.handle()).pixel(probe)) == look(1); }));
    QTest::mouseClick(widget, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(run_until([&] { return !commands.empty(); }));
    EXPECT_EQ(commands, (std::vector<platform::WParam> { 5103 }));

    // The anchored EXIT button keeps its distance from the right edge at this width.
    SkinControl* exit = bar.controls().find("EXIT");
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->xpos, 600 - 34);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(exit->xpos + 5, exit->ypos + 5));
    ASSERT_TRUE(run_until([&] { return commands.size() == 2; }));
    EXPECT_EQ(commands.back(), 7201u);
}

} // namespace
} // namespace velmora::skin
