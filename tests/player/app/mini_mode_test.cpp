// Mini mode in the player's frame with the shipped skin: the main window's MINI button, the
// bar's FULL button, "minimode" at start, and what the bar shows meanwhile.

#include "app_fixture.h"
#include "platform/gui/window_ops.h"

namespace velmora::app::test {
namespace {

using namespace messages;

// Test fixture that adds two helpers on top of AppTest: one reaches the mini bar, the other clicks
// one of the bar's controls.
class MiniModeTest : public AppTest {
protected:
    // Throws instead of returning null, so a test that reaches for the bar before mini mode has
    // built it fails with a message rather than crashing.
    miniwindow::MiniWindow& mini()
    {
        auto* bar = m_frame->window().mini_window();
        if (!bar)
            throw std::runtime_error("no mini window");
        return *bar;
    }
    void click_on_mini(std::string_view name)
    {
        // The click lands on the centre of the control's rectangle. For example, left 10 and right
        // 50 give x = 30.
        auto const rect = mini().controls().find(name)->rect();
        auto const at = platform::point_lparam((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        // The bar gets a move, then a press, then a release, all at the same point. This is the
        // order a real click produces.
        platform::send_message(mini().handle(), MouseMove, 0, at);
        platform::send_message(mini().handle(), LeftButtonDown, platform::MouseLeftButton, at);
        platform::send_message(mini().handle(), LeftButtonUp, 0, at);
        advance(1); // the bar posts its command
    }
    // Plays a song of 20 seconds with three lyric lines beside it.
    void play_sung_song()
    {
        // The lyrics file takes the song's name with the extension .lrc, and its lines are stamped
        // at 1, 3 and 6 seconds of the 20.
        auto const path = song("sung.wav", 20);
        std::ofstream(std::filesystem::path(path).replace_extension(".lrc"))
            << "[00:01.00]First line\n[00:03.00]Second line\n[00:06.00]Third line\n";
        add_song(path.string());
        command(CommandPlay);
        advance(1);
    }
};

TEST_F(MiniModeTest, TheMiniButtonShowsTheBarWithTheLyricLineAndFullWritesItsPlaceAndComesBack)
{
    start();
    play_sung_song();
    // At 700 ms of 20 000 ms, the main window's strip shows "First line". Later, at 2 750 ms, the
    // bar shows "Second line". Both come before their 1 s and 3 s stamps.
    set_engine(2, 700, 20'000);
    advance(100);
    ASSERT_EQ(m_frame->window().strip().text(), "First line");

    // One click does three things: it hides the main window, shows the bar, and sets mini_mode in
    // the settings.
    click("MAIN_SYS_MINI");
    ASSERT_NE(m_frame->window().mini_window(), nullptr);
    EXPECT_TRUE(platform::is_window_visible(mini().handle()));
    EXPECT_FALSE(platform::is_window_visible(main()));
    EXPECT_TRUE(m_frame->settings().mini_mode);
    auto const* face = mini().controls().find("MINI_BACK");
    ASSERT_NE(face, nullptr);
    // The bar may be wider than its MINI_BACK face, but its height always matches the face.
    EXPECT_GE(platform::client_size(mini().handle()).width, face->width);
    EXPECT_EQ(platform::client_size(mini().handle()).height, face->height);
    EXPECT_EQ(mini().strip().text(), "First line");
    EXPECT_TRUE(mini().strip().is_timed());
    EXPECT_TRUE(mini().strip().is_running());
    EXPECT_FALSE(m_frame->window().strip().is_running()) << "one strip runs: the bar's";

    // The next line, the time and the spectrum go to the bar.
    set_engine(2, 2'750, 20'000);
    advance(100);
    EXPECT_EQ(mini().strip().text(), "Second line");
    ASSERT_FALSE(mini().spectrum().bar_heights().empty());
    EXPECT_GT(mini().spectrum().bar_heights()[0], 0) << "a frame of the engine's spectrum";
    for (int height : m_frame->window().spectrum().bar_heights())
        EXPECT_EQ(height, 0) << "the hidden main window draws no frame";

    // Everything anchored to the right edge keeps its distance when the bar is wider.
    int const wider = platform::client_size(mini().handle()).width + 120;
    mini().set_width(wider);
    ASSERT_EQ(platform::client_size(mini().handle()).width, wider);
    for (auto const& control : mini().controls()) {
        // A thumb stands at its value.
        if (control->isvariable & 1 && !control->name.ends_with("_THUMB")) {
            EXPECT_EQ(control->xpos, wider + control->anchor_x) << control->name;
        }
    }
    EXPECT_EQ(mini().spectrum().area(wider).left, wider + mini().controls().find("SPECTRUM")->xpos);

    // The rectangle is taken before FULL, because FULL hides the bar and stores this place in
    // MINI_POS.
    auto const bar = platform::window_rect(mini().handle());
    click_on_mini("MINI_SYS_FULL");
    EXPECT_FALSE(platform::is_window_visible(mini().handle()));
    EXPECT_TRUE(platform::is_window_visible(main()));
    EXPECT_FALSE(m_frame->settings().mini_mode);
    auto const& info = m_frame->files().info;
    // FULL writes the bar's left, top, widened width and height into the MINI_POS record of
    // Info.ini.
    EXPECT_EQ(info.read_int("MINI_POS", "xpos", -1), bar.left);
    EXPECT_EQ(info.read_int("MINI_POS", "ypos", -1), bar.top);
    EXPECT_EQ(info.read_int("MINI_POS", "width", -1), wider);
    EXPECT_EQ(info.read_int("MINI_POS", "height", -1), bar.height());
    EXPECT_EQ(m_frame->window().strip().text(), "Second line") << "the main window's strip shows the line again";
    EXPECT_TRUE(m_frame->window().strip().is_running());
    EXPECT_TRUE(control("PLAY").is_hidden()) << "PAUSE stands while playing";

    // Paused and stopped, the bar's spectrum shows its background.
    command(CommandMiniMode);
    ASSERT_TRUE(platform::is_window_visible(mini().handle()));
    EXPECT_EQ(platform::client_size(mini().handle()).width, wider) << "the bar keeps its width";
    // Once paused, every bar of the mini spectrum must read zero.
    command(CommandPause);
    for (int height : mini().spectrum().bar_heights())
        EXPECT_EQ(height, 0);
}

// Starting with minimode=1 opens the bar straight away. Two tray toggles hide the bar and then
// bring back the bar, not the main window.
TEST_F(MiniModeTest, MinimodeStartsInTheBarAtItsSavedPlaceAndTheTrayHidesAndRestoresIt)
{
    // The file is written before start, so the player reads minimode=1 and the saved MINI_POS from
    // it.
    std::ofstream(m_directory / "config" / "Info.ini")
        << "[MAIN]\r\nminimode=1\r\n[MINI_POS]\r\nxpos=30\r\nypos=40\r\nwidth=100\r\nheight=40\r\n";
    start();
    ASSERT_NE(m_frame->window().mini_window(), nullptr);
    EXPECT_FALSE(platform::is_window_visible(main())) << "the main window is never shown";
    EXPECT_TRUE(platform::is_window_visible(mini().handle()));
    // The saved width of 100 and height of 40 both yield to the bar's minimum size, and the bar is
    // placed at 30, 40.
    auto const minimum = mini().minimum_size();
    EXPECT_EQ(platform::window_rect(mini().handle()), platform::Rect::from_size(30, 40, minimum.width, minimum.height))
        << "a saved width below the face's is raised to it";

    play_sung_song();
    EXPECT_EQ(mini().controls().find("PLAY")->is_hidden(), true) << "PAUSE stands in the bar";
    // A tray toggle in mini mode hides the bar and keeps the main window hidden too.
    command(CommandTrayToggle);
    EXPECT_FALSE(platform::is_window_visible(mini().handle()));
    EXPECT_FALSE(platform::is_window_visible(main()));
    command(CommandTrayToggle);
    EXPECT_TRUE(platform::is_window_visible(mini().handle()));
    EXPECT_FALSE(platform::is_window_visible(main()));

    // The main window, never drawn yet, shows the state of the song playing.
    command(CommandNormalMode);
    EXPECT_TRUE(control("PLAY").is_hidden());
    EXPECT_FALSE(control("PAUSE").is_hidden());
}

} // namespace
} // namespace velmora::app::test
