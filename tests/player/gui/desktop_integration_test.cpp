// The player as the desktop drives it, in a real X server (Xvfb): hot keys pressed while
// another X window has the focus, a key another program took first, and the media-player
// interface on a private session bus, called with busctl and watched with dbus-monitor.

#include "player/publication/shared_song_memory.h"
#include "tests/platform/gui/key_grab_holder.h"
#include "tests/player/gui/player_process.h"
#include "tests/support/private_bus.h"

#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

// Starts the player as a separate process on one song, hands it a second song, and checks it
// through the shared song block it publishes and through its trace. The first test sends Ctrl+Alt
// hot keys with xdotool while an xev window has the focus and another client holds one of the
// combinations. The second calls PlayPause, Next, Metadata and a malformed Seek over a private
// session bus and watches PropertiesChanged. The suite keeps one X connection open for its whole
// run, and each test skips when DISPLAY is unset.
constexpr char const* player_object = "org.mpris.MediaPlayer2.velmora /org/mpris/MediaPlayer2";
// The MPRIS player interface that busctl's call and get-property name after the bus name and
// object path in player_object.
constexpr char const* player_interface = "org.mpris.MediaPlayer2.Player";

class DesktopIntegrationTest : public ::testing::Test {
protected:
    // Xvfb starts afresh when its last client leaves: one connection stays for the suite.
    static void SetUpTestSuite()
    {
        // Without DISPLAY no connection is tried and keep_server stays null, and SetUp then skips
        // every test.
        if (std::getenv("DISPLAY"))
            keep_server = xcb_connect(nullptr, nullptr);
    }
    static void TearDownTestSuite()
    {
        // Only a connection made in SetUpTestSuite is closed, and the pointer is cleared so that a
        // later run of the suite in the same process starts from null.
        if (keep_server)
            xcb_disconnect(keep_server);
        keep_server = nullptr;
    }
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "a real-window test needs a display (run it under xvfb-run)";
    }

    // Starts the player on `song` and waits until it plays.
    pid_t start_playing(PlayerProcess& player, std::filesystem::path const& song, publication::SharedSongMemory& block)
    {
        // The wait below ends either on the trace line or when kill with signal 0 fails, so a
        // player that died does not hold the test for the full 30 seconds. The block is opened
        // only after that, by the name the PlayerProcess gives the player.
        pid_t const pid = player.start({ song.string() });
        EXPECT_TRUE(wait_until([&] { return player.traced("----------- 4 ----------") || kill(pid, 0) != 0; }, 30s));
        EXPECT_TRUE(block.create(player.block_name));
        // These tests take state 2 as playing and, further down, state 3 as paused.
        EXPECT_TRUE(wait_until([&] { return block.play_state() == 2; }, 30s)) << "the player plays";
        return pid;
    }

    // Inline static, so the suite hooks can set it without a definition elsewhere; it is null when
    // no display was found.
    static inline xcb_connection_t* keep_server { nullptr };
};

TEST_F(DesktopIntegrationTest, HotKeysWorkWhileAnotherWindowHasTheFocus)
{
    PlayerProcess player("hot-keys");
    // filexecutemode=1 lets the second start below hand its song to the running player, and
    // volume=100 is the value the last check expects to be unchanged.
    player.write_config("Info.ini", "[MAIN]\r\nhotkey=1\r\nvolume=100\r\nfilexecutemode=1\r\n");
    // Ctrl+Alt with P (play), N (next), R (repeat) and G (volume up).
    player.write_config("whotkey.ini",
        "[HOTKEY1]\r\nenable=1\r\nrid=2\r\ncid=2\r\nmod=3\r\nvk=80\r\n"
        "[HOTKEY3]\r\nenable=1\r\nrid=4\r\ncid=4\r\nmod=3\r\nvk=78\r\n"
        "[HOTKEY6]\r\nenable=1\r\nrid=7\r\ncid=8\r\nmod=3\r\nvk=82\r\n"
        "[HOTKEY8]\r\nenable=1\r\nrid=9\r\ncid=12\r\nmod=3\r\nvk=71\r\n");
    // Another X client grabs Ctrl+Mod1+G before the player starts. The player's G slot is
    // therefore refused, as the two traced lines below check, and presses of that combination
    // never reach the player.
    KeyGrabHolder const other_program(XK_g, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    ASSERT_TRUE(other_program.grabbed());

    auto const first = player.make_song("first.mp3", "First Song", 40);
    auto const second = player.make_song("second.mp3", "Other Song", 40);
    publication::SharedSongMemory block;
    start_playing(player, first, block);
    ASSERT_TRUE(player.finished_well(player.start({ second.string() }))) << "the second song joins the list";

    EXPECT_TRUE(player.traced("hot key 21008 (mod 3, vk 71) not registered")) << player.trace();
    EXPECT_TRUE(player.traced("grabbed by another program")) << player.trace();

    // Another X window takes the focus.
    ASSERT_EQ(std::system("xev -name velmora-focus-test -geometry 200x200+20+20 >/dev/null 2>&1 &"), 0);
    ASSERT_TRUE(
        wait_until([] { return !run_command("xdotool search --name velmora-focus-test").output.empty(); }, 10s));
    // --sync waits until the focus has actually moved, so the next line checks a settled focus and
    // the key presses after it are sent while xev holds it.
    std::system("xdotool search --name velmora-focus-test windowfocus --sync");
    EXPECT_EQ(run_command("xdotool getwindowfocus getwindowname").output, "velmora-focus-test\n");

    std::system("xdotool key ctrl+alt+n");
    EXPECT_TRUE(wait_until([&] { return block.title() == "Other Song" && block.play_state() == 2; }, 10s))
        << "slot 3 starts the next song; the title is " << block.title();

    // Three presses step the repeat mode through all, one and off; the wait is for the last of
    // them.
    for (int press = 0; press < 3; ++press)
        std::system("xdotool key ctrl+alt+r");
    EXPECT_TRUE(wait_until([&] { return player.traced("hot key 21006: command 5108"); }, 5s));
    auto const trace = player.trace();
    // find gives npos, the largest value, for a missing line, so any missing line breaks the
    // chain: a missing all or one makes its comparison with the next one fail, and off is checked
    // against npos directly.
    auto const all = trace.find("hot key 21006: command 5109");
    auto const one = trace.find("hot key 21006: command 5110");
    auto const off = trace.find("hot key 21006: command 5108");
    EXPECT_TRUE(all < one && one < off && off != std::string::npos) << "repeat all, one, off in turn";

    std::system("xdotool key ctrl+alt+g"); // the other program's key: the player hears nothing
    std::system("xdotool key ctrl+alt+p");
    EXPECT_TRUE(wait_until([&] { return block.play_state() == 3; }, 5s)) << "slot 1 pauses while playing";
    // The G press went to the grabbing client, so the volume is still the 100 from Info.ini.
    EXPECT_EQ(block.volume(), 100);

    // Ends the xev that was started in the background to take the focus.
    std::system("pkill -x xev");
}

TEST_F(DesktopIntegrationTest, TheDesktopDrivesThePlayerOverTheSessionBus)
{
    PrivateBus const bus;
    ASSERT_TRUE(bus.running());
    PlayerProcess player("media-player");
    // Only the player is pointed at the private bus here; busctl and dbus-monitor are given its
    // address the same way below.
    player.environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
    player.write_config("Info.ini", "[MAIN]\r\nvolume=100\r\nfilexecutemode=1\r\n");
    auto const sung = player.make_song("sung.mp3", "Sung Song", 40);
    // A .lrc file beside the song supplies the two lines that the Metadata check expects, joined,
    // in xesam:asText.
    std::ofstream(player.directory() / "music" / "sung.lrc") << "[00:01.00]Sung first\n[00:03.00]Sung second\n";
    auto const other = player.make_song("other.mp3", "Other Song", 40);
    publication::SharedSongMemory block;
    start_playing(player, sung, block);
    ASSERT_TRUE(player.finished_well(player.start({ other.string() })));

    std::string const busctl = "DBUS_SESSION_BUS_ADDRESS='" + bus.address() + "' busctl --user ";
    // 2>&1 puts busctl's error text into the output, which the malformed Seek check reads.
    auto call = [&](std::string const& method) {
        return run_command(busctl + "call " + player_object + " " + player_interface + " " + method + " 2>&1");
    };
    // Retried until busctl succeeds, because the player may not yet own its bus name. The
    // successful call has already toggled playback, which is why the next check expects a pause.
    ASSERT_TRUE(wait_until([&] { return call("PlayPause").exit_code == 0; }, 10s)) << "the player is on the bus";
    EXPECT_TRUE(wait_until([&] { return block.play_state() == 3; }, 5s)) << "PlayPause pauses";
    EXPECT_EQ(call("PlayPause").exit_code, 0);
    EXPECT_TRUE(wait_until([&] { return block.play_state() == 2; }, 5s)) << "PlayPause plays again";

    auto const metadata
        = run_command(busctl + "get-property " + player_object + " " + player_interface + " Metadata").output;
    for (auto const* part :
        { "\"xesam:title\" s \"Sung Song\"", "\"xesam:artist\" as 1 \"Tester\"", "\"mpris:length\" x",
            "\"xesam:asText\" s \"Sung first\\nSung second\"", "\"mpris:trackid\" o \"/org/velmora/track/" })
        EXPECT_NE(metadata.find(part), std::string::npos) << part << " in " << metadata;

    // A song change is signalled with the new song's metadata.
    auto const signals = player.directory() / "signals.txt";
    // The shell puts dbus-monitor in the background, writing to signals.txt, and echoes its PID;
    // that PID is all the output holds, and it is used to end the monitor below.
    auto const monitor = run_command("dbus-monitor --address '" + bus.address()
        + "' \"type='signal',member='PropertiesChanged'\" > '" + signals.string() + "' 2>&1 & echo $!");
    // Gives the monitor time to subscribe before Next, so that the PropertiesChanged signal Next
    // raises is not missed.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(call("Next").exit_code, 0);
    EXPECT_TRUE(wait_until([&] { return block.title() == "Other Song"; }, 10s));
    EXPECT_TRUE(wait_until(
        [&] {
            std::ifstream in(signals);
            std::string const seen { std::istreambuf_iterator<char>(in), {} };
            return seen.find("org.mpris.MediaPlayer2.Player") != std::string::npos
                && seen.find("Other Song") != std::string::npos;
        },
        5s))
        << "PropertiesChanged carries the new title";
    if (!monitor.output.empty())
        kill(static_cast<pid_t>(std::stol(monitor.output)), SIGTERM);

    // A caller with wrong argument types is answered with an error; the player plays on.
    auto const wrong = call("Seek s soon");
    // "Seek s soon" sends a string where MPRIS Seek takes a 64-bit offset, so the call must fail
    // with the player's own message while playback stays at state 2.
    EXPECT_NE(wrong.exit_code, 0);
    EXPECT_NE(wrong.output.find("Seek takes an offset"), std::string::npos) << wrong.output;
    EXPECT_EQ(block.play_state(), 2);
}

} // namespace
} // namespace velmora::test
