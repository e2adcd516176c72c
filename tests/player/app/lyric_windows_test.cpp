// The lyric windows in the player's frame (offscreen, on the manual clock): the tray lyric bar
// where "TRAY_LYRIC_POS" puts it with the desktop lyric above it, its buttons and keys, its
// check timer, the commands that switch the windows, the desktop lyric's style and position
// written back.

#include "app_fixture.h"
#include "platform/gui/window_ops.h"
#include "player/lyricwindows/lyric_windows.h"

#include <fstream>

namespace velmora::app::test {
namespace {

using namespace messages;

class LyricWindowsTest : public AppTest {
protected:
    void write_info(std::string const& text) { std::ofstream(m_directory / "config" / "Info.ini") << text; }

    lyricwindows::LyricWindows& windows() { return m_frame->lyric_windows(); }
    platform::Point m_pointer { 0, 0 }; // where the pointer is, for the lyric windows
    lyricwindows::TrayLyricBar& bar() { return *windows().bar(); }

    // A click on one of the bar's buttons, as the pointer makes it.
    void click_bar(std::string_view name)
    {
        auto const handle = bar().handle();
        platform::send_message(handle, MouseMove, 0, platform::point_lparam(-1, -1));
        auto const* control = bar().controls().find(name);
        ASSERT_NE(control, nullptr) << name;
        auto const rect = control->rect();
        auto const at = platform::point_lparam((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        platform::send_message(handle, MouseMove, 0, at);
        platform::send_message(handle, LeftButtonDown, platform::MouseLeftButton, at);
        platform::send_message(handle, LeftButtonUp, 0, at);
        advance(1); // the bar posts its command
    }
};

TEST_F(LyricWindowsTest, TheBarStandsWhereItWasSavedWithTheDesktopLyricAboveItAndHidesWhenLeft)
{
    write_info("[MAIN]\r\ntraylyric=1\r\nshowminilyric=1\r\n[TRAY_LYRIC_POS]\r\nxpos=100\r\nypos=400\r\n"
               "width=600\r\nheight=36\r\n");
    start();
    windows().set_pointer([this] { return m_pointer; });
    ASSERT_NE(windows().bar(), nullptr);
    EXPECT_EQ(bar().rect(), platform::Rect::from_size(100, 400, 600, 36));
    EXPECT_TRUE(windows().bar_shown());
    ASSERT_TRUE(windows().desk_shown()) << "the desktop lyric opens with the lyric windows";
    auto const desk = windows().host()->placed();
    EXPECT_EQ(desk.left, 100) << "mode 250: the lyric's left edge on the bar's";
    EXPECT_EQ(desk.bottom, 400) << "right above the bar";
    EXPECT_GT(desk.height(), 0);

    // Beside the desktop lyric the bar goes two checks after the pointer has left it.
    advance(1'000);
    EXPECT_TRUE(windows().bar_shown());
    advance(1'000);
    EXPECT_FALSE(windows().bar_shown());
    // The pointer resting on the lyric calls it back, below the lyric.
    m_pointer = { desk.left + 40, desk.top + 10 };
    advance(400);
    EXPECT_TRUE(windows().bar_shown());
    EXPECT_EQ(bar().rect().top_left(), (platform::Point { 100, 400 }));
    // On the bar the pointer keeps it.
    m_pointer = { 150, 410 };
    advance(5'000);
    EXPECT_TRUE(windows().bar_shown());

    // Moved by the user, the bar takes the lyric along, and its place is saved at exit.
    bar().move_to({ 60, 500 });
    advance(1);
    EXPECT_EQ(windows().host()->placed().bottom, 500);
    EXPECT_EQ(windows().host()->placed().left, 60);
    advance(10'000);
    command(CommandExit);
    advance(1);
    auto const info = saved_info();
    EXPECT_EQ(info.read_int("TRAY_LYRIC_POS", "xpos", -1), 60);
    EXPECT_EQ(info.read_int("TRAY_LYRIC_POS", "ypos", -1), 500);
    EXPECT_EQ(info.read_int("TRAY_LYRIC_POS", "width", -1), 600);
    EXPECT_EQ(info.read_int("TRAY_LYRIC_POS", "height", -1), 36);
}

TEST_F(LyricWindowsTest, TheBarsButtonsAndKeysSendTheirCommands)
{
    write_info("[MAIN]\r\ntraylyric=1\r\n");
    start();
    ASSERT_NE(windows().bar(), nullptr);
    EXPECT_TRUE(windows().bar_shown());
    EXPECT_FALSE(windows().desk_shown());
    auto const path = song("sung.wav", 20);
    std::ofstream(std::filesystem::path(path).replace_extension(".lrc"))
        << "[00:01.00]First line\n[00:03.00]Second line\n";
    add_song(path.string());
    command(CommandPlay);
    advance(1);
    set_engine(2, 5'000, 20'000);
    advance(100);
    EXPECT_EQ(bar().current_line(), "First line");
    EXPECT_EQ(bar().next_line(), "Second line");
    // The lines are drawn in the text area, in the colour "TRAY_LYRIC" names.
    platform::update_window(bar().handle());
    auto const face = platform::window_face(bar().handle());
    auto const box = bar().text_box();
    ASSERT_TRUE(box);
    auto const ink = QColor(saved_info().read_int("TRAY_LYRIC", "normal", 0) & 0xFF,
        saved_info().read_int("TRAY_LYRIC", "normal", 0) >> 8 & 0xFF,
        saved_info().read_int("TRAY_LYRIC", "normal", 0) >> 16 & 0xFF);
    int inked = 0;
    for (int y = box->top; y < box->bottom; ++y)
        for (int x = box->left; x < box->right; ++x) {
            auto const pixel = face.pixelColor(x, y);
            inked += std::abs(pixel.red() - ink.red()) + std::abs(pixel.green() - ink.green())
                    + std::abs(pixel.blue() - ink.blue())
                < 60;
        }
    EXPECT_GT(inked, 20);

    // SYNC_PLUS moves the lyric's timing 200 ms: the shared block's position and the desktop
    // lyric's time query both carry it, once.
    click_bar("SYNC_PLUS");
    EXPECT_EQ(m_frame->lyrics().sync_offset(), 200);
    advance(20);
    EXPECT_EQ(m_frame->publication().memory().position(), 5'200);
    click_bar("SYNC_MINUS");
    click_bar("SYNC_MINUS");
    advance(20);
    EXPECT_EQ(m_frame->publication().memory().position(), 4'800);

    click_bar("PAUSE");
    EXPECT_EQ(engine_calls().back(), "Pause");
    engine_calls().clear();
    platform::send_message(bar().handle(), KeyDown, platform::VkRight);
    advance(1);
    EXPECT_EQ(engine_calls().back(), "Seek 10000") << "the right arrow seeks forward";

    // MAIN hides a shown player and shows a hidden one.
    EXPECT_EQ(bar().command_of("MAIN"), CommandMinimize);
    m_frame->settings().hidden = true;
    platform::set_window_visible(main(), false);
    click_bar("MAIN");
    EXPECT_TRUE(platform::is_window_visible(main())) << "7202 brought the player back";
    EXPECT_FALSE(m_frame->settings().hidden);

    // EXIT closes the lyric windows; Escape on the bar does the same once they are open again.
    click_bar("EXIT");
    EXPECT_FALSE(windows().bar_shown());
    EXPECT_FALSE(m_frame->settings().tray_lyric);
    command(CommandTrayLyric);
    EXPECT_TRUE(windows().bar_shown());
    platform::send_message(bar().handle(), KeyDown, platform::VkEscape);
    advance(1);
    EXPECT_FALSE(windows().bar_shown());
}

TEST_F(LyricWindowsTest, CommandsSwitchTheDesktopLyricAndItsStyleIsWrittenBack)
{
    write_info("[MAIN]\r\ntraylyric=0\r\n[DESK_LYRICS_INFO]\r\nfontname=NanumGothic\r\nbackback=255\r\n");
    start();
    EXPECT_EQ(windows().bar(), nullptr) << "nothing is made before it is needed";
    // The style was read at start-up: the missing keys have their defaults, and all six are
    // in the file.
    auto info = saved_info();
    for (auto key : { "fontname", "backback", "backline", "foreback", "foreline", "height" })
        EXPECT_TRUE(info.find("DESK_LYRICS_INFO", key)) << key;
    EXPECT_EQ(info.read_string("DESK_LYRICS_INFO", "fontname"), "NanumGothic");
    EXPECT_EQ(info.read_int("DESK_LYRICS_INFO", "foreline", -1), 16777215);
    EXPECT_EQ(windows().desk_style().background_color, 255u);

    command(CommandDesktopLyric);
    EXPECT_TRUE(m_frame->settings().tray_lyric && m_frame->settings().mini_lyric);
    EXPECT_TRUE(windows().desk_shown());
    EXPECT_TRUE(windows().bar_shown());
    command(CommandDesktopLyric);
    EXPECT_FALSE(windows().desk_shown());
    EXPECT_TRUE(windows().bar_shown()) << "the bar stays, now on its own";
    advance(5'000);
    EXPECT_TRUE(windows().bar_shown()) << "on its own it does not hide";
    command(CommandTrayLyric);
    EXPECT_FALSE(windows().bar_shown());
    EXPECT_FALSE(windows().desk_shown());
    command(CommandTrayLyric);
    EXPECT_TRUE(windows().bar_shown());
    EXPECT_FALSE(windows().desk_shown()) << "the desktop lyric stays off until it is asked for";
}

TEST_F(LyricWindowsTest, ASkinChangeGivesTheBarItsNewLookWhereItStands)
{
    write_info("[MAIN]\r\ntraylyric=1\r\n[TRAY_LYRIC_POS]\r\nxpos=100\r\nypos=400\r\nwidth=600\r\nheight=36\r\n"
               "[DESK_LYRICS_INFO]\r\nheight=24\r\n");
    start();
    ASSERT_NE(windows().bar(), nullptr);
    auto const probe = QPoint(300, 30); // the bar's face, off its buttons and its text
    platform::update_window(bar().handle());
    auto const light = platform::window_face(bar().handle()).pixelColor(probe);

    skin::SkinUnpacker unpacker(APP_TEST_PROGRAM);
    ASSERT_TRUE(unpacker.unpack(skin::skins_folder(APP_TEST_PROGRAM) / "벨모라_다크스킨.velmora"));
    skin::SkinDescription dark;
    ASSERT_TRUE(dark.load(unpacker.skin_dir()));
    // The style is read again at a skin change.
    auto info = common::ProfileFile::load(m_directory / "config" / "Info.ini");
    info.write_int("DESK_LYRICS_INFO", "height", 30);
    ASSERT_TRUE(info.save());
    m_frame->files().info = common::ProfileFile::load(m_directory / "config" / "Info.ini");
    windows().skin_changed(dark, skin::SkinSectionLoader(skin::theme_none, {}));

    EXPECT_EQ(bar().rect(), platform::Rect::from_size(100, 400, 600, 36)) << "it keeps its place and width";
    platform::update_window(bar().handle());
    EXPECT_NE(platform::window_face(bar().handle()).pixelColor(probe), light) << "the dark skin's face";
    EXPECT_EQ(windows().desk_style().height, 30);
}

} // namespace
} // namespace velmora::app::test
