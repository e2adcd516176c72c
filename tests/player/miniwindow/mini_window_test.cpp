// The mini window offscreen, built from a small skin written by the test: a stretchable face
// 260 pixels wide at least, a button 40 pixels from the right edge whose skin does not say it
// is anchored, the panel button, the mode buttons, an indicator, a volume slider and a strip
// whose right end is an inset. The pointer drives it the way a user does.

#include "common/messages.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"
#include "player/miniwindow/mini_window.h"
#include "player/skin/skin_description.h"
#include "tests/platform/gui/gui_fixture.h"
#include "tests/player/skin/skin_folder.h"

namespace velmora::miniwindow {
namespace {

namespace msg = velmora::messages;
using platform::rgb;

constexpr int face_minimum = 260;

std::string const section_file = R"(<Window>
  <Background><Control name="MINI_BACK" xpos="0" ypos="0" width="260" height="30">
    <Image path="/mini/back.bmp" x="0" y="0" img_width="60" img_height="30"/>
    <Image path="/mini/back.bmp" x="60" y="0" img_width="10" img_height="30"/>
    <Image path="/mini/back.bmp" x="70" y="0" img_width="90" img_height="30"/></Control></Background>
  <Controls>
    <Control name="PLAYLIST" xpos="4" ypos="5" width="20" height="20">
      <Image path="/mini/parts.bmp" x="0" y="0"/><Image path="/mini/parts.bmp" x="20" y="0"/>
      <Image path="/mini/parts.bmp" x="40" y="0"/><Image path="/mini/parts.bmp" x="60" y="0"/></Control>
    <Control name="MAIN_SYS_MINI" xpos="26" ypos="5" width="10" height="20">
      <Image path="/mini/parts.bmp" x="0" y="0"/></Control>
    <Control name="MINI_SYS_FULL" xpos="-64" ypos="5" width="20" height="20" isvariable="1">
      <Image path="/mini/parts.bmp" x="0" y="0"/></Control>
    <Control name="MAIN_SYS_EXIT" xpos="-40" ypos="5" width="20" height="20">
      <Image path="/mini/parts.bmp" x="0" y="0"/></Control>
  </Controls>
  <Status><Control name="REPEAT" xpos="-132" ypos="5" width="10" height="20">
    <Image path="/mini/parts.bmp" x="0" y="0"/></Control></Status>
  <Slider>
    <Control name="VOL_BACK" xpos="-116" ypos="8" width="48" height="14">
      <Image path="/mini/parts.bmp" x="0" y="20"/><Image path="/mini/parts.bmp" x="0" y="20"/>
      <Image path="/mini/parts.bmp" x="0" y="20"/></Control>
    <Control name="VOL_THUMB" xpos="-78" ypos="8" width="10" height="14">
      <Image path="/mini/parts.bmp" x="60" y="20"/></Control>
  </Slider>
  <InfoText><Control name="TEXT_INFO" xpos="40" ypos="5" width="-140" height="20">
    <Image path="/mini/strip.bmp" x="0" y="0"/></Control></InfoText>
</Window>)";

class MiniWindowTest : public platform::fixture::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        using skin::fixture::write_bmp;
        write_bmp(scratch / "mini" / "back.bmp", 160, 30, [](int x, int) { return rgb(x, 100, 100); });
        write_bmp(scratch / "mini" / "parts.bmp", 80, 40, [](int x, int y) { return rgb(x, y, 50); });
        write_bmp(scratch / "mini" / "strip.bmp", 16, 20, [](int, int) { return rgb(200, 200, 200); });
        skin::fixture::write_text(scratch / "mini" / "mini.xml", section_file);
        skin::fixture::write_text(scratch / "dudive.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DUDIVE Version=\"1.0\"><Info><Name>Mini</Name>"
            "<Version>1</Version><Comment>c</Comment><Author>a</Author><Email>e@x</Email>"
            "<Screenshot>/s.bmp</Screenshot></Info><ChildList>"
            "<Include name=\"MAIN_MINI\" file=\"/mini/mini.xml\"/></ChildList></DUDIVE>");
        auto loaded = description.load(scratch.path().string());
        ASSERT_TRUE(loaded) << loaded.error();
        player = platform::create_window({ "PlayerWindow", "player", 0,
            [this](platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam) {
                if (message == msg::Command)
                    commands.push_back(static_cast<unsigned>(wparam));
                return platform::LResult(0);
            } });
        mini = std::make_unique<MiniWindow>(MiniWindowParts {
            .main_window = player, .settings = &settings, .info = &info, .set_volume = [this](int volume) {
                volumes.push_back(volume);
            } });
    }

    void TearDown() override
    {
        mini.reset();
        platform::destroy_window(player);
        GuiTest::TearDown();
    }

    void apply_skin()
    {
        skin::SkinSectionLoader loader(skin::theme_none, {});
        ASSERT_TRUE(mini->apply_skin(description, loader, false, 1.0));
    }
    void send(unsigned message, int x, int y, platform::WParam wparam = 0)
    {
        platform::send_message(mini->handle(), message, wparam, platform::point_lparam(x, y));
    }
    // Press here, move there, let go there: the pointer as the user drags it.
    void drag(int from_x, int to_x, int y)
    {
        send(msg::MouseMove, from_x, y);
        send(msg::LeftButtonDown, from_x, y, platform::MouseLeftButton);
        send(msg::MouseMove, to_x, y, platform::MouseLeftButton);
        send(msg::LeftButtonUp, to_x, y);
    }
    void click(std::string_view name)
    {
        auto const rect = mini->controls().find(name)->rect();
        int const x = (rect.left + rect.right) / 2;
        int const y = (rect.top + rect.bottom) / 2;
        send(msg::MouseMove, x, y);
        send(msg::LeftButtonDown, x, y, platform::MouseLeftButton);
        send(msg::LeftButtonUp, x, y);
    }
    // Posted commands arrive on the next turns of the loop.
    std::vector<unsigned> posted()
    {
        run_until([] { return false; }, std::chrono::milliseconds(60));
        return std::exchange(commands, {});
    }

    test::ScratchDirectory scratch;
    skin::SkinDescription description;
    settings::Settings settings;
    common::ProfileFile info = common::ProfileFile::from_text("");
    platform::WindowHandle player { 0 };
    std::unique_ptr<MiniWindow> mini;
    std::vector<unsigned> commands;
    std::vector<int> volumes;
};

TEST_F(MiniWindowTest, TheGripWidensTheBarAndEverythingAnchoredKeepsItsDistanceFromTheRightEdge)
{
    apply_skin();
    mini->place(Rect::from_size(100, 100, face_minimum, 30));
    ASSERT_EQ(platform::client_size(mini->handle()), (platform::Size { face_minimum, 30 }));
    auto& controls = mini->controls();
    auto distances = [&](int width) {
        SCOPED_TRACE(width);
        EXPECT_EQ(platform::client_size(mini->handle()).width, width);
        // A negative x counts from the right edge, whether or not the skin says isvariable.
        EXPECT_EQ(controls.find("MAIN_SYS_EXIT")->xpos, width - 40);
        EXPECT_EQ(controls.find("MINI_SYS_FULL")->xpos, width - 64);
        EXPECT_EQ(controls.find("REPEAT")->xpos, width - 132);
        EXPECT_EQ(controls.find("VOL_BACK")->xpos, width - 116);
        EXPECT_EQ(controls.find("PLAYLIST")->xpos, 4);
        // The strip's right end is an inset from the right edge.
        EXPECT_EQ(mini->strip().area(), (Rect { 40, 5, width - 140, 25 }));
    };
    distances(face_minimum);

    // The last pixels of the bar are its grip: dragged 150 pixels right, the bar is 150 wider.
    drag(face_minimum - 2, face_minimum + 148, 15);
    distances(face_minimum + 150);
    EXPECT_EQ(platform::window_rect(mini->handle()).top_left(), (platform::Point { 100, 100 }));
    // The volume slider's cells moved with its back: a click at its right end is full volume.
    auto const back = controls.find("VOL_BACK")->rect();
    send(msg::LeftButtonDown, back.right - 1, 15, platform::MouseLeftButton);
    send(msg::LeftButtonUp, back.right - 1, 15);
    EXPECT_EQ(volumes.back(), 254);

    // Never narrower than the face.
    drag(face_minimum + 148, 20, 15);
    distances(face_minimum);

    mini->write_position();
    EXPECT_EQ(info.read_int("MINI_POS", "xpos", -1), 100);
    EXPECT_EQ(info.read_int("MINI_POS", "width", -1), face_minimum);
    EXPECT_EQ(info.read_int("MINI_POS", "height", -1), 30);
}

TEST_F(MiniWindowTest, ButtonsAndIndicatorsPostTheirCommandsToTheMainWindow)
{
    apply_skin();
    mini->place(Rect::from_size(0, 0, face_minimum, 30));
    settings.repeat = msg::RepeatMode::One;
    click("REPEAT");
    click("PLAYLIST");
    click("MAIN_SYS_MINI"); // the main window's button does nothing here
    click("MINI_SYS_FULL");
    EXPECT_EQ(posted(),
        (std::vector<unsigned> { msg::CommandRepeatOff, msg::CommandTogglePlayList, msg::CommandNormalMode }));
    EXPECT_EQ(info.read_int("MINI_POS", "width", -1), face_minimum) << "FULL writes the bar's place first";

    send(msg::MouseWheel, 50, 15, static_cast<platform::WParam>(platform::wheel_step) << 16);
    send(msg::MouseWheel, 50, 15,
        static_cast<platform::WParam>(static_cast<std::uint16_t>(-platform::wheel_step)) << 16);
    platform::send_message(mini->handle(), msg::KeyDown, platform::VkUp);
    platform::send_message(mini->handle(), msg::Command, msg::ColorThemeOriginal); // a menu's choice
    EXPECT_EQ(posted(),
        (std::vector<unsigned> {
            msg::CommandVolumeUp, msg::CommandVolumeDown, msg::CommandVolumeUp, msg::ColorThemeOriginal }));
}

TEST_F(MiniWindowTest, ThePanelButtonShowsItsOpenImageWhileThePanelIsOpenAlsoAfterASkinChange)
{
    settings.playlist_shown = true;
    apply_skin();
    EXPECT_EQ(mini->controls().find("PLAYLIST")->state, 3);
    mini->place(Rect::from_size(0, 0, 300, 30));
    apply_skin(); // a skin change reads the window again, keeping its width
    EXPECT_EQ(mini->controls().find("PLAYLIST")->state, 3);
    EXPECT_EQ(platform::client_size(mini->handle()).width, 300);
    settings.playlist_shown = false;
    mini->show_panels();
    EXPECT_EQ(mini->controls().find("PLAYLIST")->state, 0);
}

} // namespace
} // namespace velmora::miniwindow
