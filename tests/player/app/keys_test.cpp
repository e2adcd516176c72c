// The player's keys: shortcut keys typed into the main window (through Keytap.so), keys typed
// into a text field, the wheel, and the hot keys' commands.

#include "platform/gui/window_ops.h"
#include "player/app/player_frame.h"
#include "tests/player/app/app_fixture.h"

#include <QLineEdit>
#include <QTest>

namespace velmora::app::test {

namespace {

using namespace messages;

// Typing helpers for the key tests: each key is clicked on a window's native widget and the posted
// command is then run, and volume reads the live settings so a check sees every step at once.
class KeysTest : public AppTest {
protected:
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { type_into(main(), key, modifiers); }
    void type_into(platform::WindowHandle window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        auto* widget = platform::native_widget(window);
        ASSERT_NE(widget, nullptr);
        QTest::keyClick(widget, key, modifiers);
        advance(0); // the keyboard module posts its command
    }
    int volume() const { return m_frame->settings().volume; }
};

TEST_F(KeysTest, TheShortcutTableDrivesThePlayerFromTheMainWindow)
{
    // Starting at volume 100 makes each step visible: one Up gives 110 and two Downs give 90, so
    // one key step is 10.
    std::ofstream(m_directory / "config" / "Info.ini") << "[MAIN]\nvolume=100\n";
    start();
    add_song(song("one.wav").string());

    // Space acts by the player's state, so the same key first plays and, once the engine is set to
    // a playing state, pauses.
    type(Qt::Key_Space); // stopped: Space plays
    advance(1);
    EXPECT_EQ(engine_count("Play "), 1);
    set_engine(2, 1000, 20'000);
    type(Qt::Key_Space); // playing: Space pauses
    EXPECT_EQ(engine_calls().back(), "Pause");

    type(Qt::Key_Up);
    EXPECT_EQ(volume(), 110);
    type(Qt::Key_Down);
    type(Qt::Key_Down);
    EXPECT_EQ(volume(), 90);

    struct Forwarded {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        char const* logged; // what the play list hears, empty for nothing
    };
    // The modifiers must match exactly: Ctrl+L is forwarded, while Ctrl+Shift+L, Alt+L and a plain
    // O reach the play list as nothing.
    Forwarded const cases[] = {
        { Qt::Key_L, Qt::NoModifier, "command 6001" },
        { Qt::Key_L, Qt::ShiftModifier, "command 6002" },
        { Qt::Key_L, Qt::ControlModifier, "command 6003" },
        { Qt::Key_O, Qt::ControlModifier, "command 6004" },
        { Qt::Key_S, Qt::ControlModifier, "command 6041" },
        { Qt::Key_L, Qt::AltModifier, "" },
        { Qt::Key_O, Qt::NoModifier, "" },
        { Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, "" },
    };
    for (auto const& expected : cases) {
        // Clearing the log for each case keeps an earlier key's command from satisfying a later
        // check.
        m_play_list.function<void()>("TestPlayListClearLog")();
        type(expected.key, expected.modifiers);
        std::string const log = play_list_log();
        if (*expected.logged)
            EXPECT_NE(log.find(expected.logged), std::string::npos) << expected.logged << " in " << log;
        else
            EXPECT_EQ(log.find("command"), std::string::npos) << log;
    }
}

// In mini mode the bar takes the main window's place, and its keys do what they do there.
TEST_F(KeysTest, InMiniModeTheBarTakesTheSameShortcuts)
{
    std::ofstream(m_directory / "config" / "Info.ini") << "[MAIN]\nvolume=100\n";
    start();
    add_song(song("one.wav").string());
    command(CommandMiniMode);
    auto* mini = m_frame->window().mini_window();
    ASSERT_NE(mini, nullptr);
    ASSERT_TRUE(platform::is_window_visible(mini->handle()));

    type_into(mini->handle(), Qt::Key_Space); // stopped: Space plays
    advance(1);
    EXPECT_EQ(engine_count("Play "), 1);
    set_engine(2, 1000, 20'000);
    type_into(mini->handle(), Qt::Key_Space); // playing: Space pauses
    EXPECT_EQ(engine_calls().back(), "Pause");
    type_into(mini->handle(), Qt::Key_Up);
    EXPECT_EQ(volume(), 110) << "one step, not one from the bar and one from the keyboard module";
    type_into(mini->handle(), Qt::Key_M);
    EXPECT_TRUE(m_frame->settings().mute);
}

TEST_F(KeysTest, KeysTypedIntoATextFieldAreNoShortcuts)
{
    std::ofstream(m_directory / "config" / "Info.ini") << "[MAIN]\nvolume=100\n";
    start();
    QLineEdit field;
    field.show();
    QApplication::setActiveWindow(&field);
    field.setFocus();
    // The Up key goes straight to the main window, so only the text-field focus check decides
    // whether it changes the volume: it stays at 100 while the field has focus and becomes 110
    // once the field is hidden.
    ASSERT_TRUE(platform::text_input_has_focus());
    platform::send_message(main(), KeyDown, platform::VkUp);
    advance(0);
    EXPECT_EQ(volume(), 100);
    field.setReadOnly(true);
    field.hide();
    ASSERT_FALSE(platform::text_input_has_focus());
    platform::send_message(main(), KeyDown, platform::VkUp);
    advance(0);
    EXPECT_EQ(volume(), 110);
}

TEST_F(KeysTest, EachNotchOfTheWheelIsAVolumeStep)
{
    std::ofstream(m_directory / "config" / "Info.ini") << "[MAIN]\nvolume=100\n";
    start();
    auto wheel = [&](int delta) {
        // The delta rides in the high 16 bits of the word and is cast to unsigned 16 bits first,
        // so -60 becomes 0xFFC4 instead of sign-extending into the upper bits.
        platform::send_message(main(), MouseWheel,
            static_cast<platform::WParam>(static_cast<std::uint16_t>(delta)) << 16, platform::point_lparam(10, 10));
    };
    // Two notches of 120 add 20; two half notches of -60 add up to one notch down, 10; thirty
    // notches from 110 would reach 410, but the volume stops at 254.
    wheel(240);
    EXPECT_EQ(volume(), 120);
    wheel(-60); // half a notch of a smooth wheel does nothing yet
    EXPECT_EQ(volume(), 120);
    wheel(-60);
    EXPECT_EQ(volume(), 110);
    for (int notch = 0; notch < 30; ++notch)
        wheel(120);
    EXPECT_EQ(volume(), 254);
}

TEST_F(KeysTest, AHotKeySendsItsSlotsCommandWithTheRepeatAndPlayRules)
{
    std::ofstream(m_directory / "config" / "Info.ini") << "[MAIN]\nhotkey=1\nvolume=100\n";
    // Slots 1, 6 and 8 are enabled and slot 9 is not; the failures read 12000 plus each enabled
    // slot's rid, and each HotKey message below carries 21000 plus a slot number.
    std::ofstream(m_directory / "config" / "whotkey.ini")
        << "[HOTKEY1]\nenable=1\nrid=2\ncid=2\nmod=3\nvk=80\n[HOTKEY6]\nenable=1\nrid=7\ncid=8\nmod=3\nvk=82\n"
           "[HOTKEY8]\nenable=1\nrid=9\ncid=12\nmod=3\nvk=85\n[HOTKEY9]\nenable=0\nrid=10\ncid=13\nmod=3\nvk=68\n";
    start();
    // With no desktop to register with (VELMORA_HOT_KEYS=none) every enabled slot is a failure.
    auto const failures = m_frame->settings().hot_keys.failures();
    EXPECT_EQ(std::vector<int>(failures.begin(), failures.end()), (std::vector<int> { 12002, 12007, 12009 }));

    add_song(song("one.wav").string());
    std::vector<int> repeats;
    // Three presses of slot 6 step the repeat command through three values and leave the repeat
    // mode Off.
    for (int press = 0; press < 3; ++press) {
        platform::send_message(main(), HotKey, 21006);
        repeats.push_back(m_frame->controller().repeat_command());
    }
    EXPECT_EQ(repeats, (std::vector<int> { 5109, 5110, 5108 }));
    EXPECT_EQ(m_frame->settings().repeat, RepeatMode::Off);

    // Slot 1 plays and pauses by state, as Space does, before slot 8 raises the volume one step.
    platform::send_message(main(), HotKey, 21001); // stopped: play
    advance(1);
    EXPECT_EQ(engine_count("Play "), 1);
    set_engine(2, 1000, 20'000);
    platform::send_message(main(), HotKey, 21001); // playing: pause
    EXPECT_EQ(engine_calls().back(), "Pause");
    platform::send_message(main(), HotKey, 21008);
    EXPECT_EQ(volume(), 110);
    platform::send_message(main(), HotKey, 21009); // disabled: nothing
    platform::send_message(main(), HotKey, 4711); // no slot: nothing
    EXPECT_EQ(volume(), 110);
}

} // namespace
} // namespace velmora::app::test
