// The preferences dialog (Prefdeck.so) opened from the player: OK puts what the user changed
// into the record, the panels and the files; Cancel leaves all of it exactly as it was.

#include "platform/gui/window_ops.h"
#include "tests/player/app/app_fixture.h"
#include "tests/support/modal_answer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace velmora::app::test {
namespace {

using namespace messages;
namespace fs = std::filesystem;

class PreferencesTest : public AppTest {
protected:
    // Returns nullopt when the file is absent, so a missing file never compares equal to an empty
    // one. It reads in binary, so "\r\n" line ends are compared byte for byte.
    std::optional<std::string> file(char const* name) const
    {
        auto const path = m_directory / "config" / name;
        if (!fs::exists(path))
            return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Finds a dialog widget by its object name and throws with that name when it is missing, so a
    // renamed widget shows up clearly in the failure.
    template<typename Widget> static Widget& child(QDialog& dialog, char const* name)
    {
        auto* found = dialog.findChild<Widget*>(name);
        if (!found)
            throw std::runtime_error(std::string("no widget ") + name);
        return *found;
    }

    // The recorder button is clicked first, which starts recording. The key with its modifiers is
    // then sent to that same button.
    static void record_key(QDialog& dialog, char const* recorder, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        auto& button = child<QPushButton>(dialog, recorder);
        button.click();
        QTest::keyClick(&button, key, modifiers);
    }
};

TEST_F(PreferencesTest, CancelLeavesTheRecordAndTheFilesAsTheyWere)
{
    std::ofstream(m_directory / "config" / "Info.ini") << "[MAIN]\r\nvolume=100\r\nalwaystop=0\r\n; mine\r\n";
    std::ofstream(m_directory / "config" / "whotkey.ini") << "[HOTKEY3]\r\nenable=0\r\ncid=4\r\n";
    start();
    // The snapshots are taken after start, so only changes made by the dialog count against
    // Cancel.
    auto const info = file("Info.ini");
    auto const hot_keys = file("whotkey.ini");

    // The answer acts on the dialog that CommandPreferences opens. answered() then confirms that
    // it ran.
    velmora::test::ModalAnswer<QDialog> cancel([&](QDialog& dialog) {
        child<QCheckBox>(dialog, "alwaystop").setChecked(true);
        child<QCheckBox>(dialog, "hotkey-enable-3").setChecked(true);
        record_key(dialog, "hotkey-key-3", Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
        child<QSpinBox>(dialog, "buff").setValue(9000);
        // Rejecting must throw away every change above: the checkbox, the hot key, the recorded
        // key and the buffer of 9000.
        dialog.reject();
    });
    command(CommandPreferences);
    EXPECT_TRUE(cancel.answered());

    EXPECT_EQ(file("Info.ini"), info);
    EXPECT_EQ(file("whotkey.ini"), hot_keys);
    EXPECT_FALSE(m_frame->settings().always_on_top);
    // The buffer keeps 5000 ms although the dialog set it to 9000 before Cancel.
    EXPECT_EQ(m_frame->settings().buffer_ms, 5000);
    EXPECT_EQ(m_frame->settings().hot_keys.slots()[3].enabled, 0);
    // Two "settings" notes in a row would mean the panels were told of a change after Cancel.
    EXPECT_EQ(play_list_log().find("settings\nsettings"), std::string::npos) << "the panels heard nothing new";
}

TEST_F(PreferencesTest, OkWritesWhatChangedAndTellsThePanels)
{
    std::ofstream(m_directory / "config" / "Info.ini") << "[MAIN]\r\nvolume=100\r\nplaylistmode=0\r\n";
    start();
    // The panel's log is cleared after start, so the checks below see only what OK sends.
    m_play_list.function<void()>("TestPlayListClearLog")();

    velmora::test::ModalAnswer<QDialog> ok([&](QDialog& dialog) {
        child<QCheckBox>(dialog, "alwaystop").setChecked(true);
        child<QAbstractButton>(dialog, "playlistmode-1").click();
        child<QSpinBox>(dialog, "ydis").setValue(12);
        child<QSpinBox>(dialog, "traylyric-size").setValue(17);
        child<QCheckBox>(dialog, "hotkey").setChecked(true);
        child<QCheckBox>(dialog, "hotkey-enable-3").setChecked(true);
        record_key(dialog, "hotkey-key-3", Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
        // Meanwhile a key of the player turns the volume up: OK must not take it back.
        command(CommandVolumeUp);
        dialog.accept();
    });
    command(CommandPreferences);
    ASSERT_TRUE(ok.answered());

    auto const& settings = m_frame->settings();
    EXPECT_TRUE(settings.always_on_top);
    EXPECT_EQ(settings.playlist_mode, 1);
    EXPECT_EQ(settings.lyric_spacing, 12);
    // The volume of 100 from Info.ini, turned up once while the dialog was open, ends at 110. OK
    // did not restore the 100 the dialog had opened with.
    EXPECT_EQ(settings.volume, 110);
    auto const& slot = settings.hot_keys.slots()[3];
    EXPECT_EQ(slot.enabled, 1);
    // Ctrl with Alt is stored as modifiers 3, and the N key as virtual key 0x4E.
    EXPECT_EQ(slot.modifiers, 3);
    EXPECT_EQ(slot.virtual_key, 0x4E);
    EXPECT_EQ(slot.command, static_cast<int>(CommandNext)) << "a slot without a command takes its own";
    // The hot key slot is bound to the main window's handle.
    EXPECT_EQ(slot.window, main());
    // There is no desktop to take the key (VELMORA_HOT_KEYS=none): it is in the failure list.
    auto const failures = settings.hot_keys.failures();
    EXPECT_EQ(std::vector<int>(failures.begin(), failures.end()), std::vector<int> { slot.label_identifier });

    auto const info = saved_info();
    EXPECT_EQ(info.read_int("MAIN", "alwaystop", 0), 1);
    EXPECT_EQ(info.read_int("MAIN", "playlistmode", 0), 1);
    EXPECT_EQ(info.read_int("MAIN", "hotkey", 0), 1);
    EXPECT_EQ(info.read_int("DESK_LYRICS_INFO", "ydis", 0), 12);
    // The next tray line's height follows the current one's at two less: 17 gives 15.
    EXPECT_EQ(info.read_int("TRAY_LYRIC", "height", 0), 17);
    EXPECT_EQ(info.read_int("TRAY_LYRIC_NEXT", "height", 0), 15);
    EXPECT_FALSE(info.find("LIST_FONT", "font")) << "an untouched record is not written";
    auto const hot_keys = common::ProfileFile::load(m_directory / "config" / "whotkey.ini");
    // In whotkey.ini, slot 3 gets its enable flag and key. Its cid stays at 4.
    EXPECT_EQ(hot_keys.read_int("HOTKEY3", "enable", 0), 1);
    EXPECT_EQ(hot_keys.read_int("HOTKEY3", "vk", 0), 0x4E);
    EXPECT_EQ(hot_keys.read_int("HOTKEY3", "cid", 0), 4);
    EXPECT_FALSE(hot_keys.find("HOTKEY2", "enable")) << "only the switched slot's enable is written";

    // The panels hear about the play-list mode and the lyric style, but not the play-list font,
    // which was left unchanged.
    auto const log = play_list_log();
    EXPECT_NE(log.find("play-list mode 1"), std::string::npos) << log;
    EXPECT_NE(log.find("lyric style"), std::string::npos) << log;
    EXPECT_EQ(log.find("play-list font"), std::string::npos) << log;
    EXPECT_NE(log.find("settings"), std::string::npos) << log;

    // A second OK without changes changes nothing in the files.
    auto const before = file("Info.ini");
    // OK with nothing changed must leave Info.ini byte for byte as it was.
    velmora::test::ModalAnswer<QDialog> unchanged([](QDialog& dialog) { dialog.accept(); });
    command(CommandPreferences);
    EXPECT_EQ(file("Info.ini"), before);
}

// In mini mode OK leaves the bar on show and the main window hidden, and the lyric font reaches
// the bar's strip as well as the main window's.
TEST_F(PreferencesTest, InMiniModeOkKeepsTheBarAndGivesItTheNewLyricFont)
{
    start();
    auto const path = song("sung.wav", 20);
    std::ofstream(std::filesystem::path(path).replace_extension(".lrc"))
        << "[00:01.00]First line\n[00:03.00]Second line\n";
    add_song(path.string());
    command(CommandPlay);
    advance(1);
    // The song plays before mini mode is entered, so the bar's strip runs as soon as it appears.
    command(CommandMiniMode);
    auto* mini = m_frame->window().mini_window();
    ASSERT_NE(mini, nullptr);
    set_engine(2, 1'200, 20'000);
    advance(100);
    ASSERT_EQ(mini->strip().text(), "First line");
    // The bar's text height is kept so the larger font can be measured against it once the next
    // line appears.
    int const height_before = mini->strip().text_height();

    velmora::test::ModalAnswer<QDialog> ok([](QDialog& dialog) {
        auto& size = child<QSpinBox>(dialog, "lyrics-size");
        // The lyric size goes up by 20 from whatever the dialog shows, so the test does not depend
        // on the default size.
        size.setValue(size.value() + 20);
        dialog.accept();
    });
    command(CommandPreferences);
    ASSERT_TRUE(ok.answered());
    EXPECT_TRUE(platform::is_window_visible(mini->handle()));
    EXPECT_FALSE(platform::is_window_visible(main())) << "the main window stays hidden in mini mode";
    // At 3 200 ms the strip has moved to "Second line", which is drawn after OK and so in the new
    // font.
    set_engine(2, 3'200, 20'000);
    advance(100);
    ASSERT_EQ(mini->strip().text(), "Second line");
    EXPECT_GT(mini->strip().text_height(), height_before) << "the bar's next line is drawn in the new font";
}

// OK rebuilds the lyric windows at once: the desktop lyric takes its new style and place, and
// switched off it goes while the bar stays.
TEST_F(PreferencesTest, OkRebuildsTheLyricWindows)
{
    // Both the tray lyric and showminilyric start switched on. The desktop lyric starts at height
    // 30 with a saved place.
    std::ofstream(m_directory / "config" / "Info.ini")
        << "[MAIN]\r\ntraylyric=1\r\nshowminilyric=1\r\n[TRAY_LYRIC_POS]\r\nxpos=100\r\nypos=400\r\nwidth=600\r\n"
           "height=36\r\n[DESK_LYRICS_INFO]\r\nheight=30\r\n";
    start();
    auto& windows = m_frame->lyric_windows();
    ASSERT_TRUE(windows.desk_shown());
    ASSERT_EQ(windows.desk_style().height, 30);
    // The host's placed height is kept to check that a larger size places the window again.
    int const placed_height = windows.host()->placed().height();

    velmora::test::ModalAnswer<QDialog> larger([](QDialog& dialog) {
        child<QSpinBox>(dialog, "desklyric-size").setValue(50);
        dialog.accept();
    });
    command(CommandPreferences);
    ASSERT_TRUE(larger.answered());
    EXPECT_EQ(windows.desk_style().height, 50);
    EXPECT_GT(windows.host()->placed().height(), placed_height) << "placed anew for the larger letters";
    EXPECT_TRUE(windows.desk_shown());

    velmora::test::ModalAnswer<QDialog> off([](QDialog& dialog) {
        // Switching off showminilyric removes only the desktop lyric; the bar stays shown.
        child<QCheckBox>(dialog, "showminilyric").setChecked(false);
        dialog.accept();
    });
    command(CommandPreferences);
    ASSERT_TRUE(off.answered());
    EXPECT_FALSE(windows.desk_shown());
    EXPECT_TRUE(windows.bar_shown());
}

// A spin box cannot show a stored value outside its range; unless the user changes it, the value
// stays as it was.
TEST_F(PreferencesTest, AnUntouchedFieldKeepsAValueItsWidgetCannotShow)
{
    // buff=100000 and ydis=0 are stored values that the dialog's spin boxes cannot show.
    std::ofstream(m_directory / "config" / "Info.ini")
        << "[MAIN]\r\nbuff=100000\r\n[DESK_LYRICS_INFO]\r\nydis=0\r\nypos=400\r\n";
    start();
    velmora::test::ModalAnswer<QDialog> ok([](QDialog& dialog) {
        // The "ydis" spin box shows 2 for the stored 0, yet accepting without a change keeps the
        // 0.
        EXPECT_EQ(child<QSpinBox>(dialog, "ydis").value(), 2);
        dialog.accept();
    });
    command(CommandPreferences);
    ASSERT_TRUE(ok.answered());
    EXPECT_EQ(m_frame->settings().lyric_spacing, 0);
    EXPECT_EQ(m_frame->settings().lyric_position, 400);
    // The buffer of 100 000 ms survives OK, as does ypos 400, which is also written back to
    // Info.ini.
    EXPECT_EQ(m_frame->settings().buffer_ms, 100000);
    EXPECT_EQ(saved_info().read_int("DESK_LYRICS_INFO", "ypos", 0), 400);
}

} // namespace
} // namespace velmora::app::test
