// The player on a desktop, in real X windows under Xvfb: its menus from the skinned menu
// buttons and the right button of the main and the mini window (chosen with the keyboard as a
// user may), the dark skin chosen from the skins menu and kept after a restart with the lyric
// line in the skin's own text colour (checked on the screen's pixels), tooltips, the tray icon
// and the song notices on a private session bus (dbus-run-session with a stand-in watcher), the
// hide command on a desktop without a tray, and the event notice of a lyricsd started for the
// test.

#include "common/profile.h"
#include "platform/core/module.h"
#include "player/lyrics/lyric_tag_records.h"
#include "player/publication/shared_song_memory.h"
#include "player/skin/skin_description.h"
#include "player/skin/skin_package.h"
#include "player/skin/skin_section_loader.h"
#include "tests/support/command_output.h"
#include "tests/support/player_home.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Drives the built player in real X windows, one isolated player home per test. The fixture gives
// each test its own directory holding the config, the music and a program directory of symlinks
// into the distribution, with its own Service.ini. Every process is started with posix_spawn under
// the fixture's environment, recorded and ended in TearDown. Tests find windows by title with
// xdotool, click skin controls at positions computed from the skin's own layout, read shown menus
// and other events from the player's trace.log and the watcher's desktop.log, and read screen
// pixels through a Qt application of their own.
extern char** environ;

namespace velmora::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The dark skin's package file name, as the trace's "skin applied: " line names it; control() also
// unpacks this file to place TEXT_INFO after the restart.
std::string const dark_skin = "벨모라_다크스킨.velmora";
// Compared with the normal key of Info.ini's TEXT_INFO section once the dark skin has been
// applied.
int const dark_text_colour = 0xF2E9E6; // the dark skin's FontNmcolor, #E6E9F2

// Polls every 50 ms. The condition is tested before the deadline after every sleep, so a condition
// that turns true during the last sleep still counts.
template<typename Condition> bool wait_until(Condition condition, std::chrono::milliseconds limit)
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A file that does not exist yet reads as an empty string, which lets the waits poll trace.log and
// desktop.log before anything has written them.
std::string read_file(fs::path const& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A window's screen position and size as parsed from xdotool's --shell output; any field whose
// line is not found stays 0.
struct Geometry {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
};

class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "a real-window test needs a display (run it under xvfb-run)";
        auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The PID and the test name keep each test's directory and block name apart from those of
        // other tests and of parallel runs.
        m_directory = fs::path(::testing::TempDir()) / ("desktop-" + std::to_string(getpid()) + "-" + info->name());
        m_block_name = "Velmora Desktop Test " + std::to_string(getpid());
        m_environment = make_player_home(m_directory, m_block_name, { "music", "program" });
        m_environment.push_back("VELMORA_PROGRAM_DIR=" + (m_directory / "program").string());
        // A program directory of the test's own: build/dist's files and a Service.ini of its own.
        for (auto const& entry : fs::directory_iterator(VELMORA_DIST_DIR))
            if (entry.path().filename() != "Service.ini")
                fs::create_symlink(entry.path(), m_directory / "program" / entry.path().filename());
        // Writes the default Info.ini; a test that needs more MAIN keys calls write_info again
        // before starting the player.
        write_info("");
    }

    void TearDown() override
    {
        // The player on the private bus goes first: its watcher then ends, and dbus-run-session
        // takes its bus down before it ends too (killed, it would leave the bus running).
        if (auto pid = player_pid_from_log())
            kill(*pid, SIGKILL);
        // A nonzero waitpid means the process has already been reaped or cannot be waited for, so
        // it is skipped.
        for (pid_t pid : m_started) {
            if (waitpid(pid, nullptr, WNOHANG) != 0)
                continue;
            // The bus session is not signalled; once the player is gone it is left to end by
            // itself within the wait below, and only then is it killed.
            if (pid != m_bus_session)
                kill(pid, SIGTERM);
            if (!wait_until([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 10s)) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        // Closing the watcher's input also gives the watcher end of input, if it is still running.
        if (m_watcher_input >= 0)
            ::close(m_watcher_input);
        // The Qt application made by screen() is destroyed before the directory goes, so the next
        // test creates a fresh one.
        m_screen.reset();
        fs::remove_all(m_directory);
    }

    void write_info(std::string const& main_keys)
    {
        // main_keys lands inside the MAIN section, after volume and playlist, and MAIN_POS fixes
        // the main window at 600,500 so window positions can be predicted.
        std::ofstream(m_directory / "config" / "Info.ini") << "[MAIN]\r\nvolume=100\r\nplaylist=1\r\n"
                                                           << main_keys << "[MAIN_POS]\r\nxpos=600\r\nypos=500\r\n";
    }
    // Loads the file afresh on every call, so polling sees whatever the player has saved since the
    // last call.
    common::ProfileFile info() const { return common::ProfileFile::load(m_directory / "config" / "Info.ini"); }
    std::string trace() const { return read_file(m_directory / "trace.log"); }
    std::string desktop_log() const { return read_file(m_directory / "desktop.log"); }

    fs::path make_song(std::string const& name, std::string const& title, int seconds)
    {
        auto const path = m_directory / "music" / name;
        // The title sits inside single quotes in the shell command, so titles used here must
        // contain none; ffmpeg picks the format from the file name's extension.
        std::string const command
            = "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=330:duration=" + std::to_string(seconds)
            + " -metadata title='" + title + "' -metadata artist=Tester -b:a 64k '" + path.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path;
    }

    // Word-timed lyrics written into the song: a line every two seconds from the first on.
    void mark_lyrics(fs::path const& song, int lines)
    {
        std::string text = "TQS_SYNC 1.0.0.0\r\nTitle=Sung Song\r\nSinger=Tester\r\n";
        for (int line = 0; line < lines; ++line) {
            int const begin = 1000 + 2000 * line;
            char tags[64];
            std::snprintf(tags, sizeof(tags), "[%02d:%02d:%03d][%02d:%02d:%03d]", begin / 60000, begin / 1000 % 60,
                begin % 1000, (begin + 1900) / 60000, (begin + 1900) / 1000 % 60, (begin + 1900) % 1000);
            text += std::string(tags) + "Lyric line number " + std::to_string(line + 1) + "\r\n";
        }
        // The library comes from the distribution directory, and the assert treats a zero result
        // from the marking call as failure.
        auto library = platform::Module::load(fs::path(VELMORA_DIST_DIR) / "TQSGenDll.so");
        ASSERT_TRUE(library);
        auto* mark = library->function<int(char const*, char const*, int)>("TQSMarkingFromBuffer2");
        ASSERT_NE(mark(song.c_str(), text.c_str(), static_cast<int>(text.size())), 0);
    }

    // The words are taken by value because argv needs non-const char pointers into strings that
    // must outlive the posix_spawnp call.
    pid_t spawn(std::vector<std::string> words, int input = -1)
    {
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = m_environment;
        // Only the sanitizer options and XAUTHORITY are copied over from the test's own
        // environment; everything else the child gets comes from m_environment.
        for (char** variable = environ; *variable; ++variable)
            for (auto const* kept : { "ASAN_OPTIONS=", "UBSAN_OPTIONS=", "XAUTHORITY=" })
                if (std::string_view(*variable).starts_with(kept))
                    environment.emplace_back(*variable);
        std::vector<char*> envp;
        for (auto& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        // Their output goes to a file: a process left behind must not hold the test's own output
        // open (the test runner waits for it).
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string const output = (m_directory / "spawned.log").string();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        // Standard error is duplicated from the standard output that was just opened, so both
        // streams land in spawned.log.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // dup2 gives the child a standard input that is not close-on-exec, even though the pipe
        // end itself is.
        if (input >= 0)
            posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Every spawned PID is recorded here so that TearDown can end it.
        m_started.push_back(pid);
        return pid;
    }

    pid_t start_player(std::vector<std::string> arguments)
    {
        // The binary's full path becomes argv[0], and posix_spawnp runs it from there.
        arguments.insert(arguments.begin(), std::string(VELMORA_DIST_DIR) + "/velmora");
        return spawn(std::move(arguments));
    }

    // The player on a private session bus whose tray watcher (unless left out) and
    // notification service write what they see to desktop.log; ask_watcher() reaches the
    // watcher through its standard input.
    pid_t start_on_private_bus(std::vector<std::string> arguments, bool tray)
    {
        int pipe_ends[2];
        // Close-on-exec keeps both ends of the pipe out of every spawned process, except for the
        // read end that the watcher receives as its standard input.
        EXPECT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
        // dbus-run-session runs the watcher on a fresh bus, and the watcher runs the player after
        // its own --, so the player is a grandchild whose PID appears only in desktop.log.
        std::vector<std::string> words { "dbus-run-session", "--", DESKTOP_WATCHER, "--log",
            (m_directory / "desktop.log").string() };
        if (!tray)
            words.emplace_back("--no-tray");
        words.emplace_back("--");
        words.push_back(std::string(VELMORA_DIST_DIR) + "/velmora");
        words.insert(words.end(), arguments.begin(), arguments.end());
        // The dbus-run-session process is the one TearDown leaves to end by itself.
        m_bus_session = spawn(std::move(words), pipe_ends[0]);
        ::close(pipe_ends[0]);
        // Kept for ask_watcher; TearDown closes it.
        m_watcher_input = pipe_ends[1];
        return m_bus_session;
    }

    // "activate" clicks the tray item as the desktop's tray hands a click on; "menu" has the
    // watcher read the item's menu.
    void ask_watcher(std::string request)
    {
        // The watcher acts only on complete lines, so every request needs its newline.
        request += '\n';
        ASSERT_EQ(::write(m_watcher_input, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    }

    std::optional<pid_t> player_pid_from_log() const
    {
        auto const log = desktop_log();
        // The watcher logs "child PID" before any other line of its run; 6 is the length of "child
        // ".
        auto const at = log.find("child ");
        if (at == std::string::npos)
            return std::nullopt;
        return static_cast<pid_t>(std::stoi(log.substr(at + 6)));
    }

    // Only meaningful for this process's own children: after the child is reaped, waitpid fails,
    // and the process counts as not running.
    bool running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

    // The player has made the shared song block and plays.
    bool playing(publication::SharedSongMemory& block)
    {
        // The three waits run in order, and && stops at the first that fails: the trace marker,
        // then opening the block under the fixture's name, then play state 2.
        return wait_until([&] { return trace().find("----------- 4 ----------") != std::string::npos; }, 30s)
            && block.create(m_block_name) && wait_until([&] { return block.play_state() == 2; }, 30s);
    }

    std::optional<Geometry> window(std::string const& name_pattern)
    {
        // The first visible window whose name matches is taken; with no match the pipeline prints
        // nothing, and that empty output is how the tests see a hidden window.
        auto const text = run_command("xdotool search --onlyvisible --name '" + name_pattern
            + "' | head -n 1 | xargs -r -I{} xdotool getwindowgeometry --shell {}")
                              .output;
        if (text.empty())
            return std::nullopt;
        Geometry geometry;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // Returns -1 for lines with other keys, such as WINDOW=, so those lines leave the
            // geometry untouched.
            auto value = [&](char const* key) {
                return line.starts_with(key) ? std::stoi(line.substr(std::strlen(key))) : -1;
            };
            if (int v = value("X="); v >= 0)
                geometry.x = v;
            if (int v = value("Y="); v >= 0)
                geometry.y = v;
            if (int v = value("WIDTH="); v >= 0)
                geometry.width = v;
            if (int v = value("HEIGHT="); v >= 0)
                geometry.height = v;
        }
        return geometry;
    }

    // The window, once the desktop shows it.
    std::optional<Geometry> shown_window(std::string const& name_pattern)
    {
        std::optional<Geometry> found;
        // The result is the last attempt made, which is nullopt if the window never showed within
        // 15 seconds.
        wait_until([&] { return (found = window(name_pattern)).has_value(); }, 15s);
        return found;
    }

    // A control of a skin's window section, placed as the window places it.
    skin::SkinControl control(std::string const& skin_file, std::string const& section, std::string const& name)
    {
        // setenv changes only this test process's environment; spawned players do not see it,
        // because spawn builds their environment from m_environment.
        setenv("XDG_CACHE_HOME", (m_directory / "test-cache").c_str(), 1);
        skin::SkinUnpacker unpacker(VELMORA_DIST_DIR);
        EXPECT_TRUE(unpacker.unpack(skin::skins_folder(VELMORA_DIST_DIR) / skin_file));
        skin::SkinDescription description;
        EXPECT_TRUE(description.load(unpacker.skin_dir()));
        skin::SkinControlList list;
        skin::SkinSectionLoader loader(skin::theme_none, {});
        std::string_view const sections[] = { "//Background", "//Controls", "//Menu", "//InfoText" };
        loader.load_sections(*description.find_section_file(section), list, sections);
        // The size of the first control's first image is taken as the window face and used to lay
        // out the groups.
        auto const* face = list[0].image(0);
        for (char const* group : { "Controls", "Menu", "InfoText" })
            list.relayout(group, face->img_width, face->img_height);
        auto const* found = list.find(name);
        // A missing control yields a copy with zero position and size, so a click then lands at
        // the window's own corner after the failed expectation.
        EXPECT_NE(found, nullptr) << name;
        // Only the name, position and size are copied, which is all click() and screen() use.
        skin::SkinControl copy;
        if (found) {
            copy.name = found->name;
            copy.move_to(found->xpos, found->ypos);
            copy.width = found->width;
            copy.height = found->height;
        }
        return copy;
    }

    // An assertion failure here returns from this helper only; the calling test carries on.
    void pointer(std::string const& command) { ASSERT_EQ(std::system(("xdotool " + command).c_str()), 0); }

    void click(Geometry const& at, skin::SkinControl const& control, int button = 1)
    {
        // The click lands on the control's centre; for example, a window at x 600 with a control
        // at xpos 10 and width 20 gives x 620. Button 1 is the left button and 3 the right.
        int const x = at.x + control.xpos + control.width / 2;
        int const y = at.y + control.ypos + control.height / 2;
        pointer(
            "mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click " + std::to_string(button));
    }

    // The screen's pixels, read through a Qt application of the test's own on the display.
    QImage screen(Geometry const& area)
    {
        // Created once per test and reset in TearDown. argc and argv are static because
        // QGuiApplication keeps references to them for its lifetime, and -platform xcb puts it on
        // the X display.
        if (!m_screen) {
            static int argc = 3;
            static char program[] = "player_window_tests";
            static char platform_option[] = "-platform";
            static char platform_name[] = "xcb";
            static char* argv[] = { program, platform_option, platform_name, nullptr };
            m_screen = std::make_unique<QGuiApplication>(argc, argv);
        }
        // Window id 0 grabs from the root window, so the area is read in screen coordinates.
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x, area.y, area.width, area.height)
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The enabled items of the menu the trace says was shown last with this title.
    std::vector<std::string> enabled_items(std::string const& title)
    {
        std::vector<std::string> items;
        auto const text = trace();
        // The last matching line is taken, so a menu shown again replaces the earlier one.
        auto const at = text.rfind("menu shown " + title + ": ");
        if (at == std::string::npos)
            return items;
        // 13 is the length of "menu shown " plus ": ", and the items run up to the carriage return
        // that ends the trace line.
        std::istringstream line(text.substr(at + 13 + title.size(), text.find('\r', at) - at - 13 - title.size()));
        for (std::string item; std::getline(line, item, '|');)
            if (!item.starts_with("("))
                items.push_back(item);
        return items;
    }

    fs::path m_directory;
    std::string m_block_name;
    std::vector<std::string> m_environment;
    // Every PID started through spawn() or serve(), including ones that have already exited.
    std::vector<pid_t> m_started;
    pid_t m_bus_session { 0 };
    // The write end of the watcher's standard input, or -1 when no watcher was started.
    int m_watcher_input { -1 };
    std::unique_ptr<QGuiApplication> m_screen;
};

TEST_F(DesktopWindowTest, TheMenuButtonsAndTheRightButtonOpenTheirMenus)
{
    write_info("filexecutemode=1\r\n"); // a second start only adds its file
    auto const sung = make_song("sung.mp3", "Sung Song", 40);
    auto const other = make_song("other.mp3", "Other Song", 40);
    auto const player = start_player({ sung.string() });
    publication::SharedSongMemory block;
    ASSERT_TRUE(playing(block));
    auto const added = start_player({ other.string() });
    // The second player has to exit first, so that its song is already in the list when Next is
    // chosen.
    ASSERT_TRUE(wait_until([&] { return !running(added); }, 15s));

    auto const main = shown_window("^Sung Song - ");
    ASSERT_TRUE(main);
    click(*main, control(std::string(skin::default_skin_file), "MAIN", "MENU_PLAY"));
    ASSERT_TRUE(wait_until([&] { return !enabled_items("Play").empty(); }, 10s)) << trace();
    auto const items = enabled_items("Play");
    auto const next = std::find(items.begin(), items.end(), "Next");
    ASSERT_NE(next, items.end()) << "the Play menu in the language file's words";
    EXPECT_EQ(items.front(), "Previous");
    std::string keys;
    // One Down per item up to and including Next; with the items Previous, Play, Next that makes
    // three Downs before Return.
    for (auto step = items.begin(); step <= next; ++step)
        keys += " Down";
    pointer("key --delay 60" + keys + " Return");
    ASSERT_TRUE(wait_until([&] { return block.title() == "Other Song"; }, 10s))
        << "Next moves on; the block's title is " << block.title();

    auto const moved = shown_window("^Other Song - ");
    ASSERT_TRUE(moved);
    skin::SkinControl blank;
    // A zero-size control at 6,90 inside the window, so the right click lands at that point
    // itself.
    blank.move_to(6, 90);
    click(*moved, blank, 3);
    EXPECT_TRUE(wait_until([&] { return trace().find("menu shown Context: ") != std::string::npos; }, 10s));
    pointer("key Escape");
    EXPECT_TRUE(running(player));

    // In mini mode the bar, which carries the song's title now, shows the same menu.
    auto const shown_menus = [&] {
        auto const text = trace();
        int count = 0;
        for (auto at = text.find("menu shown Context: "); at != std::string::npos;
             at = text.find("menu shown Context: ", at + 1))
            ++count;
        return count;
    };
    int const before = shown_menus();
    click(*moved, control(std::string(skin::default_skin_file), "MAIN", "MAIN_SYS_MINI"));
    std::optional<Geometry> bar;
    // The mini bar keeps the song's title but is lower than the full main window, which is how the
    // switch is detected.
    ASSERT_TRUE(wait_until(
        [&] {
            bar = window("^Other Song - ");
            return bar && bar->height < moved->height;
        },
        10s))
        << trace();
    skin::SkinControl middle;
    // The bar's centre, relative to the bar.
    middle.move_to(bar->width / 2, bar->height / 2);
    click(*bar, middle, 3);
    EXPECT_TRUE(wait_until([&] { return shown_menus() > before; }, 10s)) << trace();
    pointer("key Escape");
    EXPECT_TRUE(running(player));
}

TEST_F(DesktopWindowTest, TheDarkSkinFromTheSkinsMenuStaysAndDrawsTheLyricInItsOwnColour)
{
    auto const sung = make_song("sung.mp3", "Sung Song", 60);
    // 25 lines every 2 seconds reach 50.9 seconds, within the 60-second song.
    mark_lyrics(sung, 25);
    auto player = start_player({ sung.string() });
    publication::SharedSongMemory block;
    ASSERT_TRUE(playing(block));
    auto main = shown_window("^Sung Song - ");
    ASSERT_TRUE(main);

    // Option, then its first item (the skins), into it, past the light skin to the dark one.
    click(*main, control(std::string(skin::default_skin_file), "MAIN", "MENU_OPTION"));
    ASSERT_TRUE(wait_until([&] { return !enabled_items("Option").empty(); }, 10s));
    pointer("key --delay 150 Down Right Down Return");
    ASSERT_TRUE(wait_until([&] { return trace().find("skin applied: " + dark_skin) != std::string::npos; }, 15s))
        << trace();
    // Applying the skin has already written its text colour into Info.ini.
    EXPECT_EQ(info().read_int("TEXT_INFO", "normal", -1), dark_text_colour);

    // Both windows wear the dark faces: a point on the card's edge is dark now.
    std::this_thread::sleep_for(500ms);
    main = shown_window("^Sung Song - ");
    auto const play_list = shown_window("^PlayList$");
    ASSERT_TRUE(main && play_list);
    for (auto const& [name, at] : { std::pair { "main window", *main }, std::pair { "play list", *play_list } }) {
        // One pixel, 5 px in from the left edge at half height, stands for each window's card.
        QColor const card = screen({ at.x + 5, at.y + at.height / 2, 1, 1 }).pixelColor(0, 0);
        EXPECT_LT(card.lightness(), 90) << name << " shows " << card.name().toStdString();
    }

    // The player ends (the session's end saves everything) and starts again: dark, with the
    // lyric line drawn in the dark skin's own light text colour.
    kill(player, SIGTERM);
    ASSERT_TRUE(wait_until([&] { return !running(player); }, 20s));
    // Removed so that the later "lyric line" wait sees only the restarted player's trace.
    std::filesystem::remove(m_directory / "trace.log");
    // Left behind as if by the light skin: the skin writes its own again when it starts.
    auto stale = info();
    stale.write_int("TEXT_INFO", "normal", 0x33241F);
    ASSERT_TRUE(stale.save());
    player = start_player({ sung.string() });
    // The restart reads the stale colour written above, so this checks that the skin's own colour
    // wins.
    ASSERT_TRUE(wait_until([&] { return trace().find("lyric line") != std::string::npos; }, 30s));
    std::this_thread::sleep_for(700ms);
    main = shown_window("^Sung Song - ");
    ASSERT_TRUE(main);
    auto const strip = control(dark_skin, "MAIN", "TEXT_INFO");
    // Grabs just the TEXT_INFO strip as the dark skin places it in the main window.
    QImage const shown = screen({ main->x + strip.xpos, main->y + strip.ypos, strip.width, strip.height });
    int light = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            light += shown.pixelColor(x, y).lightness() > 180;
    // The lyric counts as drawn when more than 30 pixels in the strip have a lightness above 180.
    EXPECT_GT(light, 30) << "the lyric is drawn in the dark skin's light text colour";
}

TEST_F(DesktopWindowTest, AButtonShowsItsTooltipWhenThePointerRestsOnIt)
{
    auto const sung = make_song("sung.mp3", "Sung Song", 40);
    start_player({ sung.string() });
    publication::SharedSongMemory block;
    ASSERT_TRUE(playing(block));
    auto const main = shown_window("^Sung Song - ");
    ASSERT_TRUE(main);
    auto const stop = control(std::string(skin::default_skin_file), "MAIN", "STOP");
    int const x = main->x + stop.xpos + stop.width / 2;
    int const y = main->y + stop.ypos + stop.height / 2;
    // Moving first to 3 px left of the centre and then onto it gives the pointer a real movement
    // before it comes to rest on STOP.
    pointer("mousemove " + std::to_string(x - 3) + " " + std::to_string(y) + " sleep 0.2 mousemove " + std::to_string(x)
        + " " + std::to_string(y));
    // The installation speaks English (Verstamp.dll): the English tooltip stands for the skin's.
    EXPECT_TRUE(wait_until([&] { return trace().find("tooltip STOP: Stop") != std::string::npos; }, 10s)) << trace();
}

TEST_F(DesktopWindowTest, TheTrayItemsMenuClicksAndNoticesOnAPrivateBus)
{
    // notifywnd=1 makes the song notices appear; the tray item is there without a setting.
    write_info("notifywnd=1\r\n");
    auto const sung = make_song("sung.mp3", "Sung Song", 40);
    auto const other = make_song("other.mp3", "Other Song", 40);
    start_on_private_bus({ sung.string() }, true);
    EXPECT_TRUE(wait_until([&] { return desktop_log().find("tray item ") != std::string::npos; }, 30s))
        << desktop_log();
    // With replaces 0 the watcher hands out id 1, so the first song's notice logs notify 0 1.
    ASSERT_TRUE(wait_until([&] { return desktop_log().find("notify 0 1 Sung Song|Tester") != std::string::npos; }, 30s))
        << desktop_log();
    auto const handed = start_player({ other.string() });
    ASSERT_TRUE(wait_until([&] { return !running(handed); }, 15s));
    // The second song's notice names id 1 as the one it replaces, so the watcher logs it with id 1
    // again.
    EXPECT_TRUE(
        wait_until([&] { return desktop_log().find("notify 1 1 Other Song|Tester") != std::string::npos; }, 20s))
        << "the new notice replaces the last one: " << desktop_log() << trace();

    // The item's menu is the player's context menu, in the language file's words.
    ask_watcher("menu");
    ASSERT_TRUE(wait_until([&] { return desktop_log().find("tray menu ") != std::string::npos; }, 10s))
        << desktop_log();
    auto const log = desktop_log();
    // The labels start after the colon following "tray menu ", and 2 skips ": ".
    auto const labels_at = log.find(": ", log.find("tray menu ")) + 2;
    std::vector<std::string> labels;
    std::istringstream line(log.substr(labels_at, log.find('\n', labels_at) - labels_at));
    for (std::string label; std::getline(line, label, '|');)
        labels.push_back(label);
    ASSERT_FALSE(labels.empty()) << log;
    EXPECT_EQ(labels.front(), "Add Files...");
    EXPECT_EQ(labels.back(), "Exit");
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Show/Hide Velmora"), labels.end()) << log;

    // A click on the tray item hides the player into the tray; the next brings it back.
    ASSERT_TRUE(shown_window("^Other Song - "));
    ask_watcher("activate");
    EXPECT_TRUE(wait_until([&] { return desktop_log().find("activated ") != std::string::npos; }, 10s))
        << desktop_log();
    EXPECT_TRUE(wait_until([&] { return !window("^Other Song - "); }, 10s)) << "hidden by the click";
    ask_watcher("activate");
    EXPECT_TRUE(shown_window("^Other Song - ")) << "shown again by the next";
}

TEST_F(DesktopWindowTest, WithoutATrayTheHideButtonMinimisesTheWindow)
{
    // traymode=1 in MAIN is set so that the hide button tries the tray, which this desktop lacks.
    write_info("traymode=1\r\n");
    auto const sung = make_song("sung.mp3", "Sung Song", 40);
    // Without a tray the watcher registers no StatusNotifierWatcher, and the player reports that
    // in its trace.
    start_on_private_bus({ sung.string() }, false);
    publication::SharedSongMemory block;
    ASSERT_TRUE(playing(block));
    EXPECT_NE(trace().find("the desktop has no tray"), std::string::npos);
    auto const main = shown_window("^Sung Song - ");
    ASSERT_TRUE(main);
    click(*main, control(std::string(skin::default_skin_file), "MAIN", "MAIN_SYS_HIDE"));
    ASSERT_TRUE(wait_until([&] { return trace().find("minimised") != std::string::npos; }, 10s)) << trace();
    // The hide ends in minimising, so hidemode stays 0 in Info.ini.
    EXPECT_EQ(info().read_int("MAIN", "hidemode", 0), 0);
    EXPECT_EQ(desktop_log().find("tray item "), std::string::npos);
}

TEST_F(DesktopWindowTest, TheEventNoticeShowsAfterStartUpAndNeverShowPutsItAway)
{
    fs::create_directories(m_directory / "static");
    std::ofstream(m_directory / "static" / "notice.html") << "<html><body><h3>Spring concert</h3></body></html>";
    // Starts lyricsd on a free port with its standard output on a pipe, reads the served address
    // from the first line, and writes it into the test's own Service.ini as the portal host.
    auto serve = [&](std::string const& identifier, std::string const& page) {
        int pipe_ends[2];
        EXPECT_EQ(::pipe(pipe_ends), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
        // Only the child's copy of the read end is closed; the parent reads the address from it
        // below.
        posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
        std::string const errors = (m_directory / "lyricsd.log").string();
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        std::vector<std::string> words { std::string(VELMORA_DIST_DIR) + "/lyricsd", "serve", "--db",
            (m_directory / "lyrics.db").string(), "--port", "0", "--static", (m_directory / "static").string(),
            "--notice-id", identifier, "--notice-page", page };
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // Unlike spawn(), lyricsd gets the test's whole environment and is run by its full path.
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_ends[1]);
        m_started.push_back(pid);
        std::string address;
        if (std::FILE* output = ::fdopen(pipe_ends[0], "r")) {
            char line[256] = {};
            if (std::fgets(line, sizeof line, output))
                address = std::string(line).substr(std::string(line).find("http://"));
            std::fclose(output);
        }
        // Line endings are stripped so that only the address reaches Service.ini.
        while (!address.empty() && (address.back() == '\n' || address.back() == '\r'))
            address.pop_back();
        // Service.ini is written afresh each time, so a second serve replaces the first address;
        // SetUp left this file out of the symlinks, so the write does not reach build/dist.
        std::ofstream(m_directory / "program" / "Service.ini") << "[Hosts]\r\nportal=" << address << "\r\n";
        return pid;
    };

    auto service = serve("SPRING-1", "/notice.html");
    auto player = start_player({});
    ASSERT_TRUE(wait_until([&] { return window("^Velmora Notice$").has_value(); }, 30s)) << trace();
    auto const popup = *window("^Velmora Notice$");
    auto const main = window("^Player$"); // no song: the window keeps its caption
    ASSERT_TRUE(main);
    // The notice opens exactly where the main window is.
    EXPECT_EQ(popup.x, main->x);
    EXPECT_EQ(popup.y, main->y);
    click(popup, control(std::string(skin::default_skin_file), "NOTICE", "NEVER_SHOW"));
    // NEVER_SHOW stores the notice's id in MAIN evpopno.
    ASSERT_TRUE(wait_until([&] { return info().read_string("MAIN", "evpopno") == "SPRING-1"; }, 10s));
    EXPECT_TRUE(wait_until([&] { return !window("^Velmora Notice$"); }, 5s));
    kill(player, SIGTERM);
    kill(service, SIGTERM);
    ASSERT_TRUE(wait_until([&] { return !running(player); }, 20s));

    // An address that is no web page is never shown.
    service = serve("SPRING-2", "javascript:alert(1)");
    player = start_player({});
    EXPECT_TRUE(wait_until(
        [&] { return trace().find("event notice refused: javascript:alert(1)") != std::string::npos; }, 30s));
    EXPECT_FALSE(window("^Velmora Notice$"));
    // A refused notice leaves evpopno at the id stored for the first notice.
    EXPECT_EQ(info().read_string("MAIN", "evpopno"), "SPRING-1");
}

} // namespace
} // namespace velmora::test
