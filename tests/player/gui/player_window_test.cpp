// The player as a user meets it, in a real X window: `velmora` from build/dist starts on a
// song carrying word-timed lyrics, the pointer (xdotool) clicks PAUSE and PLAY where the skin
// puts them, the shared song block shows the play state, the position and the lyric, the
// lyric line changes in the info strip, a second start hands over another file, and after the
// ten seconds of start-up the exit button ends the player with its window position saved.
// With the lyric windows on, the tray lyric bar stands where "TRAY_LYRIC_POS" says with the
// desktop lyric above it, the sung colour sweeps through a word-timed line between two
// screenshots, and the bar's buttons nudge the timing, hide the player and close the windows.
// During a tone the spectrum lights up in the main window and in the mini window, and shows
// its background again once playback stops (the screen is read back through Qt). In daily use:
// a file the engine refuses says why in the strip, Stop leaves no song text and no STEREO mark,
// during radio the arrows neither seek nor stop and the shared block has the stream's times, a
// station that cannot be reached says so; a tap on the face never leaves the window following
// the pointer, and an exit during the first ten seconds is carried out when they are over.

#include "common/profile.h"
#include "platform/core/module.h"
#include "platform/core/shared_memory.h"
#include "player/lyrics/lyric_tag_records.h"
#include "player/publication/shared_song_memory.h"
#include "player/skin/skin_description.h"
#include "player/skin/skin_package.h"
#include "player/skin/skin_section_loader.h"
#include "tests/engine/stream_server.h"
#include "tests/support/command_output.h"
#include "tests/support/player_home.h"
#include "tests/support/spawn_program.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string output_of(std::string const& command)
{
    return run_command(command).output;
}

template<typename Condition> bool wait_for(Condition condition, std::chrono::milliseconds limit)
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

class PlayerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "a real-window test needs a display (run it under xvfb-run)";
        m_directory = fs::path(::testing::TempDir()) / ("player-window-" + std::to_string(getpid()));
        m_block_name = "Velmora Window Test " + std::to_string(getpid());
        m_environment = make_player_home(m_directory, m_block_name, { "music" });
        std::ofstream(m_directory / "config" / "Info.ini")
            << "[MAIN]\r\nvolume=100\r\n[MAIN_POS]\r\nxpos=700\r\nypos=600\r\n";
    }

    void TearDown() override
    {
        for (pid_t pid : m_started)
            if (kill(pid, 0) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        fs::remove_all(m_directory);
    }

    // A song of `seconds` made by FFmpeg, with its title and artist in its tag.
    fs::path make_song(std::string const& name, std::string const& title, int seconds)
    {
        auto const path = m_directory / "music" / name;
        std::string const command
            = "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=330:duration=" + std::to_string(seconds)
            + " -metadata title='" + title + "' -metadata artist=Tester -b:a 64k '" + path.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path;
    }

    static std::string word_tags(int begin, int end)
    {
        char tags[64];
        std::snprintf(tags, sizeof(tags), "[%02d:%02d:%03d][%02d:%02d:%03d]", begin / 60000, begin / 1000 % 60,
            begin % 1000, end / 60000, end / 1000 % 60, end % 1000);
        return tags;
    }

    // Word-timed lyrics written into the song through the lyric-tag library: a line every two
    // seconds from the first second on.
    void mark_word_timed_lyrics(fs::path const& song, int lines)
    {
        std::string text = "TQS_SYNC 1.0.0.0\r\nTitle=Sung Song\r\nSinger=Tester\r\n";
        for (int line = 0; line < lines; ++line) {
            int const begin = 1000 + 2000 * line;
            text += word_tags(begin, begin + 1500) + "Line " + std::to_string(line + 1) + "\r\n";
        }
        mark_lyrics(song, text);
    }

    void mark_lyrics(fs::path const& song, std::string const& text)
    {
        auto library = platform::Module::load(fs::path(VELMORA_DIST_DIR) / "TQSGenDll.so");
        auto reader = platform::Module::load(fs::path(VELMORA_DIST_DIR) / "QXD.so");
        ASSERT_TRUE(library && reader);
        auto* mark = library->function<int(char const*, char const*, int)>("TQSMarkingFromBuffer2");
        ASSERT_NE(mark(song.c_str(), text.c_str(), static_cast<int>(text.size())), 0);
        ASSERT_EQ(reader->function<int(char const*)>("GetTQSLyricsMode")(song.c_str()), TQSLyricsWordTimed);
    }

    pid_t start_player(std::vector<std::string> const& arguments)
    {
        pid_t const pid = spawn_program(std::string(VELMORA_DIST_DIR) + "/velmora", arguments, m_environment);
        EXPECT_GT(pid, 0) << "the player starts";
        m_started.push_back(pid);
        return pid;
    }

    // Where the skin puts a control of the main window, on the screen.
    std::pair<int, int> screen_point(std::string_view control)
    {
        if (!m_controls) {
            setenv("XDG_CACHE_HOME", (m_directory / "test-cache").c_str(), 1);
            skin::SkinUnpacker unpacker(VELMORA_DIST_DIR);
            EXPECT_TRUE(unpacker.unpack(skin::skins_folder(VELMORA_DIST_DIR) / std::string(skin::default_skin_file)));
            skin::SkinDescription description;
            EXPECT_TRUE(description.load(unpacker.skin_dir()));
            m_controls.emplace();
            skin::SkinSectionLoader loader(skin::theme_none, {});
            std::string_view const sections[] = { "//Background", "//Controls" };
            loader.load_sections(*description.find_section_file("MAIN"), *m_controls, sections);
            auto const* face = m_controls->find("MAIN")->image(0);
            m_controls->relayout("Controls", face->img_width, face->img_height);
        }
        auto const* found = m_controls->find(control);
        EXPECT_NE(found, nullptr) << control;
        auto const geometry = geometry_text();
        int x = 0;
        int y = 0;
        std::istringstream lines(geometry);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("X="))
                x = std::stoi(line.substr(2));
            if (line.starts_with("Y="))
                y = std::stoi(line.substr(2));
        }
        auto const rect = found->rect();
        return { x + (rect.left + rect.right) / 2, y + (rect.top + rect.bottom) / 2 };
    }

    // The desktop title of the main window (its caption "Player" is for a second start): the
    // song's title, with " - " and its artist when it has one; the program's name while stopped.
    std::string main_window_name() const { return m_stopped ? "^Velmora$" : "^" + m_playing + "( - .*)?$"; }

    // A player started without a song shows its main window under its caption "Player" until
    // a song starts; from then on the test finds it by its window id.
    void take_idle_window()
    {
        std::string const search = "xdotool search --onlyvisible --name '^Player$'";
        ASSERT_TRUE(wait_for([&] { return !output_of(search).empty(); }, 10s));
        m_window_id = output_of(search + " | head -n 1");
        m_window_id = m_window_id.substr(0, m_window_id.find('\n'));
    }

    // Where the main window is ("X=", "Y=", "WIDTH=", "HEIGHT=" lines): by its title, or by its
    // window id once a test has taken it (its title then changes as it likes).
    std::string geometry_text() const
    {
        if (!m_window_id.empty())
            return output_of("xdotool getwindowgeometry --shell " + m_window_id);
        return output_of("xdotool search --onlyvisible --name '" + main_window_name() + "' getwindowgeometry --shell");
    }

    void click(std::string_view control)
    {
        auto const [x, y] = screen_point(control);
        std::string const command
            = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click 1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    struct Geometry {
        int x { 0 };
        int y { 0 };
        int width { 0 };
        int height { 0 };
    };
    // The first visible window whose desktop title matches, as the X server places it.
    std::optional<Geometry> visible_window(std::string const& name)
    {
        auto const shell = output_of("xdotool search --onlyvisible --name '" + name + "' getwindowgeometry --shell");
        if (shell.find("X=") == std::string::npos)
            return std::nullopt;
        Geometry found;
        std::istringstream lines(shell);
        for (std::string line; std::getline(lines, line);) {
            auto const value = [&] { return std::stoi(line.substr(line.find('=') + 1)); };
            if (line.starts_with("X="))
                found.x = value();
            else if (line.starts_with("Y="))
                found.y = value();
            else if (line.starts_with("WIDTH="))
                found.width = value();
            else if (line.starts_with("HEIGHT="))
                found.height = value();
            else if (line.starts_with("SCREEN="))
                break; // the first window only
        }
        return found;
    }

    // A control of the tray lyric bar, at the bar's width, on the screen.
    std::pair<int, int> bar_point(Geometry const& bar, std::string_view control)
    {
        setenv("XDG_CACHE_HOME", (m_directory / "test-cache").c_str(), 1);
        skin::SkinUnpacker unpacker(VELMORA_DIST_DIR);
        EXPECT_TRUE(unpacker.unpack(skin::skins_folder(VELMORA_DIST_DIR) / std::string(skin::default_skin_file)));
        skin::SkinDescription description;
        EXPECT_TRUE(description.load(unpacker.skin_dir()));
        skin::SkinControlList controls;
        skin::SkinSectionLoader loader(skin::theme_none, {});
        std::string_view const sections[] = { "//Background", "//Controls" };
        loader.load_sections(*description.find_section_file("MRQIX_LYRIC"), controls, sections);
        controls.relayout("Controls", bar.width, bar.height);
        auto const* found = controls.find(control);
        EXPECT_NE(found, nullptr) << control;
        auto const rect = found ? found->rect() : platform::Rect {};
        return { bar.x + (rect.left + rect.right) / 2, bar.y + (rect.top + rect.bottom) / 2 };
    }

    void click_at(std::pair<int, int> point)
    {
        std::string const command = "xdotool mousemove " + std::to_string(point.first) + " "
            + std::to_string(point.second) + " sleep 0.2 click 1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // The screen's pixels in a rectangle.
    fs::path screenshot(Geometry const& area, std::string const& name)
    {
        auto const path = m_directory / name;
        std::string const command = "import -window root -crop " + std::to_string(area.width) + "x"
            + std::to_string(area.height) + "+" + std::to_string(area.x) + "+" + std::to_string(area.y) + " '"
            + path.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path;
    }

    std::string trace() const
    {
        std::ifstream in(m_directory / "trace.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<std::string> lyric_lines_shown() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_directory / "trace.log");
        for (std::string line; std::getline(in, line);)
            if (auto at = line.find(": Line "); line.starts_with("lyric line") && at != std::string::npos)
                lines.push_back(line.substr(at + 2, line.find('\r') - at - 2));
        return lines;
    }

    fs::path m_directory;
    std::string m_block_name;
    std::string m_playing { "Sung Song" };
    bool m_stopped { false };
    std::string m_window_id;
    std::vector<std::string> m_environment;
    std::vector<pid_t> m_started;
    std::optional<skin::SkinControlList> m_controls;
};

TEST_F(PlayerWindowTest, PlaysSingsPausesTakesOverASecondStartAndSavesItsPlaceOnExit)
{
    auto const sung = make_song("sung.mp3", "Sung Song", 40);
    auto const other = make_song("other.mp3", "Other Song", 20);
    mark_word_timed_lyrics(sung, 15);

    auto const player = start_player({ sung.string() });
    // The block is opened once the player has made it.
    ASSERT_TRUE(wait_for(
        [&] { return trace().find("----------- 4 ----------") != std::string::npos || kill(player, 0) != 0; }, 30s));
    ASSERT_EQ(kill(player, 0), 0) << "the player is running";
    // The owner window has no window on this desktop: the main window itself is what the task
    // bar lists (a utility window is left out, and a minimised player could not be found again).
    ASSERT_TRUE(wait_for(
        [&] { return !output_of("xdotool search --onlyvisible --name '" + main_window_name() + "'").empty(); }, 10s))
        << "the desktop shows the song on the main window";
    EXPECT_EQ(output_of("xprop -id \"$(xdotool search --onlyvisible --name '" + main_window_name()
                  + "' | head -n 1)\" _NET_WM_WINDOW_TYPE")
                  .find("_NET_WM_WINDOW_TYPE_UTILITY"),
        std::string::npos);
    publication::SharedSongMemory block_memory;
    ASSERT_TRUE(block_memory.create(m_block_name));
    ASSERT_TRUE(block_memory.existed_before());
    auto* block = &block_memory;
    ASSERT_TRUE(wait_for([&] { return block->play_state() == 2; }, 30s))
        << "the player plays the song named on its command line";
    EXPECT_EQ(block->title(), "Sung Song");
    EXPECT_EQ(block->lyric_kind(), publication::WordTimedData);
    EXPECT_EQ(block->line_count(), 15);
    auto const first_position = block->position();
    ASSERT_TRUE(wait_for([&] { return block->position() > first_position + 500; }, 10s)) << "the position advances";

    ASSERT_TRUE(wait_for([&] { return lyric_lines_shown().size() >= 2; }, 10s)) << "lyric lines reach the strip";
    auto const lines = lyric_lines_shown();
    EXPECT_EQ(lines[0], "Line 1");
    EXPECT_EQ(lines[1], "Line 2");

    click("PAUSE");
    ASSERT_TRUE(wait_for([&] { return block->play_state() == 3; }, 5s)) << "PAUSE pauses";
    auto const paused_at = block->position();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(block->position(), paused_at);
    click("PLAY");
    ASSERT_TRUE(wait_for([&] { return block->play_state() == 2; }, 5s)) << "PLAY resumes";

    // A second start with another file: it hands the file over and ends; the first plays it.
    auto const second = start_player({ other.string() });
    int status = -1;
    ASSERT_TRUE(wait_for([&] { return waitpid(second, &status, WNOHANG) == second; }, 15s));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(wait_for([&] { return block->title() == "Other Song" && block->play_state() == 2; }, 10s))
        << "the running player plays the handed-over file; its title is " << block->title();
    m_playing = "Other Song";
    EXPECT_EQ(kill(player, 0), 0) << "one player runs";

    // Twenty more starts at once: every one hands its file over and ends; one player remains.
    std::vector<pid_t> crowd;
    for (int start = 0; start < 20; ++start)
        crowd.push_back(start_player({ other.string() }));
    for (pid_t pid : crowd) {
        ASSERT_TRUE(wait_for([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60s));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(kill(player, 0), 0);
    EXPECT_TRUE(wait_for([&] { return block->play_state() == 2; }, 10s));

    // The exit button works ten seconds after the start-up's last step.
    std::this_thread::sleep_for(10s);
    click("MAIN_SYS_EXIT");
    ASSERT_TRUE(wait_for([&] { return waitpid(player, &status, WNOHANG) == player; }, 15s)) << "the player ends";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto const info = common::ProfileFile::load(m_directory / "config" / "Info.ini");
    EXPECT_TRUE(info.find("MAIN_POS", "xpos") && info.find("MAIN_POS", "width"));
    EXPECT_GT(info.read_int("MAIN_POS", "width", 0), 0);
}

// Pixels of a screenshot near a colour.
int pixels_near(fs::path const& shot, QColor wanted)
{
    QImage const image(QString::fromStdString(shot.string()));
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor const pixel = image.pixelColor(x, y);
            count += std::abs(pixel.red() - wanted.red()) + std::abs(pixel.green() - wanted.green())
                    + std::abs(pixel.blue() - wanted.blue())
                < 40;
        }
    return count;
}

TEST_F(PlayerWindowTest, TheLyricWindowsFollowAWordTimedSong)
{
    // Lines of four words, each word 0.8 s, a line every four seconds from the second second on.
    auto const sung = make_song("sung.mp3", "Sung Song", 40);
    std::string lyric = "TQS_SYNC 1.0.0.0\r\nTitle=Sung Song\r\nSinger=Tester\r\n";
    for (int line = 0; line < 9; ++line) {
        int const begin = 2000 + 4000 * line;
        char const* const words[] = { "노래", "하는", "밤의", "Velmora" };
        for (int word = 0; word < 4; ++word) {
            if (word > 0)
                lyric += word_tags(0, 0) + " ";
            lyric += word_tags(begin + 800 * word, begin + 800 * (word + 1)) + words[word];
        }
        lyric += "\r\n";
    }
    mark_lyrics(sung, lyric);
    // The bar's MAIN hides the player to the tray here ("traymode"), so that it shows.
    std::ofstream(m_directory / "config" / "Info.ini")
        << "[MAIN]\r\nvolume=100\r\ntraylyric=1\r\nshowminilyric=1\r\ntraymode=1\r\n"
           "[MAIN_POS]\r\nxpos=700\r\nypos=100\r\n"
           "[TRAY_LYRIC_POS]\r\nxpos=200\r\nypos=700\r\nwidth=600\r\nheight=36\r\n"
           "[DESK_LYRICS_INFO]\r\nfontname=NanumGothic\r\nheight=30\r\n";
    ASSERT_EQ(std::system("xdotool mousemove 5 5"), 0);

    auto const player = start_player({ sung.string() });
    // The bar shows when the lyric windows open, where it was saved; the pointer keeps it.
    std::optional<Geometry> bar;
    ASSERT_TRUE(wait_for([&] { return (bar = visible_window("^Velmora Lyric$")).has_value(); }, 30s))
        << "the tray lyric bar shows";
    EXPECT_EQ(bar->x, 200);
    EXPECT_EQ(bar->y, 700);
    EXPECT_EQ(bar->width, 600);
    ASSERT_EQ(
        std::system(("xdotool mousemove " + std::to_string(bar->x + bar->width / 2) + " " + std::to_string(bar->y + 2))
                        .c_str()),
        0);
    std::optional<Geometry> desk;
    ASSERT_TRUE(wait_for([&] { return (desk = visible_window("^Lumenfold$")).has_value(); }, 10s))
        << "the desktop lyric shows";
    EXPECT_EQ(desk->x, 200) << "its left edge on the bar's";
    EXPECT_EQ(desk->y + desk->height, 700) << "right above the bar";
    // A style key that was missing is in the file now, with the five others.
    auto const started_info = common::ProfileFile::load(m_directory / "config" / "Info.ini");
    for (auto key : { "fontname", "backback", "backline", "foreback", "foreline", "height" })
        EXPECT_TRUE(started_info.find("DESK_LYRICS_INFO", key)) << key;

    publication::SharedSongMemory block;
    ASSERT_TRUE(block.create(m_block_name));
    ASSERT_TRUE(wait_for([&] { return block.play_state() == 2; }, 30s));

    // Two moments of the first line, the player paused at each: more of it is sung at the
    // later one, and what is not sung keeps the unsung colours (the language defaults: blue
    // letters, magenta once sung).
    QColor const sung_fill(255, 0, 255);
    QColor const unsung_fill(0, 128, 255);
    auto const pause_at = [&](int position) {
        EXPECT_TRUE(wait_for([&] { return block.position() >= position; }, 20s));
        click_at(bar_point(*bar, "PAUSE"));
        EXPECT_TRUE(wait_for([&] { return block.play_state() == 3; }, 5s));
        std::this_thread::sleep_for(400ms);
        return block.position();
    };
    int const first = pause_at(2'300);
    auto const early = screenshot(*desk, "early.png");
    click_at(bar_point(*bar, "PLAY"));
    int const second = pause_at(first + 1'400);
    auto const later = screenshot(*desk, "later.png");
    ASSERT_LT(second, 5'200) << "both moments lie within the first line";
    EXPECT_GT(pixels_near(later, sung_fill), pixels_near(early, sung_fill) + 50)
        << "paused at " << first << " and " << second << " ms";
    EXPECT_LT(pixels_near(later, unsung_fill), pixels_near(early, unsung_fill));
    EXPECT_GT(pixels_near(later, unsung_fill), 50) << "the rest of the line waits in the unsung colours";

    // SYNC_PLUS: the lyric 200 ms later, seen in the block's position while paused.
    int const paused = block.position();
    click_at(bar_point(*bar, "SYNC_PLUS"));
    ASSERT_TRUE(wait_for([&] { return block.position() != paused; }, 5s));
    EXPECT_EQ(block.position(), paused + 200);

    // MAIN puts the player away, and again brings it back. This display has no tray to hide
    // it in, so it minimises (which no window manager carries out here: the trace tells).
    auto const minimised = [&] {
        auto const text = trace();
        int count = 0;
        for (auto at = text.find("minimised\r\n"); at != std::string::npos; at = text.find("minimised\r\n", at + 1))
            ++count;
        return count;
    };
    ASSERT_TRUE(visible_window(main_window_name()).has_value());
    click_at(bar_point(*bar, "MAIN"));
    EXPECT_TRUE(wait_for([&] { return minimised() == 1; }, 5s)) << "5009";
    click_at(bar_point(*bar, "MAIN"));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(minimised(), 1) << "7202 brings a minimised player back rather than minimising it again";
    EXPECT_TRUE(visible_window(main_window_name()).has_value());

    // EXIT closes the lyric windows.
    click_at(bar_point(*bar, "EXIT"));
    EXPECT_TRUE(wait_for(
        [&] { return !visible_window("^Velmora Lyric$").has_value() && !visible_window("^Lumenfold$").has_value(); },
        5s));

    // The exit button after the ten seconds: the bar's place is written.
    std::this_thread::sleep_for(10s);
    click("MAIN_SYS_EXIT");
    int status = -1;
    ASSERT_TRUE(wait_for([&] { return waitpid(player, &status, WNOHANG) == player; }, 15s)) << "the player ends";
    auto const info = common::ProfileFile::load(m_directory / "config" / "Info.ini");
    EXPECT_EQ(info.read_int("TRAY_LYRIC_POS", "xpos", -1), 200);
    EXPECT_EQ(info.read_int("TRAY_LYRIC_POS", "ypos", -1), 700);
    EXPECT_EQ(info.read_int("TRAY_LYRIC_POS", "width", -1), 600);
    EXPECT_EQ(info.read_int("DESK_LYRICS_INFO", "height", -1), 30);
}
// The screen as the X server shows it, read through a Qt application of the test's own on the
// same display.
class ScreenReader {
public:
    ScreenReader()
    {
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "player_window_tests";
        static char* argv[] = { name, nullptr };
        if (!QGuiApplication::instance())
            m_application = std::make_unique<QGuiApplication>(argc, argv);
    }
    QImage grab(int x, int y, int width, int height) const
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, x, y, width, height)
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

private:
    std::unique_ptr<QGuiApplication> m_application;
};

class SpectrumWindowTest : public PlayerWindowTest {
protected:
    // A loud chord of 40 seconds: every frame of it lights bars.
    fs::path make_tone()
    {
        auto const path = m_directory / "music" / "tone.mp3";
        std::string const command = "ffmpeg -loglevel error -y -f lavfi -i "
                                    "'aevalsrc=0.5*sin(2*PI*330*t)+0.3*sin(2*PI*1200*t)+0.2*sin(2*PI*5000*t):s=44100' "
                                    "-t 40 -metadata title='Tone Song' -b:a 128k '"
            + path.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path;
    }

    // A control of a window of the shipped skin (its face, buttons and spectrum).
    skin::SkinControl const& control_of(std::string const& window, std::string_view name)
    {
        auto& list = m_skin_windows[window];
        if (list.empty()) {
            setenv("XDG_CACHE_HOME", (m_directory / "test-cache").c_str(), 1);
            skin::SkinUnpacker unpacker(VELMORA_DIST_DIR);
            EXPECT_TRUE(unpacker.unpack(skin::skins_folder(VELMORA_DIST_DIR) / std::string(skin::default_skin_file)));
            skin::SkinDescription description;
            EXPECT_TRUE(description.load(unpacker.skin_dir()));
            skin::SkinSectionLoader loader(skin::theme_none, {});
            std::string_view const sections[] = { "//Background", "//Controls", "//Status", "//InfoText", "//Vis" };
            loader.load_sections(*description.find_section_file(window), list, sections);
        }
        auto const* found = list.find(name);
        if (!found)
            throw std::runtime_error("no " + std::string(name) + " in " + window);
        return *found;
    }

    // The visible window with the song's title: left, top, width, height.
    std::array<int, 4> geometry()
    {
        std::array<int, 4> rect {};
        std::istringstream lines(geometry_text());
        for (std::string line; std::getline(lines, line);)
            for (auto [key, index] : { std::pair { "X=", 0 }, { "Y=", 1 }, { "WIDTH=", 2 }, { "HEIGHT=", 3 } })
                if (line.starts_with(key))
                    rect[static_cast<std::size_t>(index)] = std::stoi(line.substr(std::string_view(key).size()));
        return rect;
    }

    // True when the spectrum area of the window on show is its background, pixel for pixel.
    bool shows_background(std::string const& window, ScreenReader const& screen)
    {
        auto const& spectrum = control_of(window, "SPECTRUM");
        auto const [left, top, width, height] = geometry();
        if (width == 0)
            return false;
        int const x = spectrum.xpos < 0 ? width + spectrum.xpos : spectrum.xpos;
        QImage const shown = screen.grab(left + x, top + spectrum.ypos, spectrum.width, spectrum.height);
        auto const& picture = *spectrum.image(1)->bitmap;
        for (int y = 0; y < spectrum.height; ++y)
            for (int column = 0; column < spectrum.width; ++column)
                if (platform::from_argb(shown.pixel(column, y)) != picture.pixel(column, y))
                    return false;
        return true;
    }

    std::map<std::string, skin::SkinControlList> m_skin_windows;
};

TEST_F(SpectrumWindowTest, ATonesSpectrumLightsTheAreaAndStopShowsTheBackgroundInBothWindows)
{
    ScreenReader const screen;
    m_playing = "Tone Song";
    auto const player = start_player({ make_tone().string() });
    ASSERT_TRUE(wait_for(
        [&] { return trace().find("----------- 4 ----------") != std::string::npos || kill(player, 0) != 0; }, 30s));
    ASSERT_EQ(kill(player, 0), 0) << "the player is running";
    publication::SharedSongMemory block;
    ASSERT_TRUE(block.create(m_block_name));
    ASSERT_TRUE(block.existed_before());
    ASSERT_TRUE(wait_for([&] { return block.play_state() == 2; }, 30s));
    ASSERT_TRUE(wait_for([&] { return !shows_background("MAIN", screen); }, 10s))
        << "the tone lights the main window's spectrum";

    click("STOP");
    ASSERT_TRUE(wait_for([&] { return block.play_state() != 2; }, 5s)) << block.play_state();
    m_stopped = true;
    EXPECT_TRUE(wait_for([&] { return shows_background("MAIN", screen); }, 5s)) << "stopped: the background";

    // The same in the mini window, which keeps the spectrum's place from its right edge.
    click("PLAY");
    ASSERT_TRUE(wait_for([&] { return block.play_state() == 2; }, 5s));
    m_stopped = false;
    click("MAIN_SYS_MINI");
    ASSERT_TRUE(wait_for([&] { return geometry()[3] == control_of("MAIN_MINI", "MINI_BACK").height; }, 10s))
        << "the bar is on show";
    ASSERT_TRUE(wait_for([&] { return !shows_background("MAIN_MINI", screen); }, 10s));
    auto const [left, top, width, height] = geometry();
    auto const stop = control_of("MAIN_MINI", "STOP").rect();
    click_at({ left + (stop.left + stop.right) / 2, top + (stop.top + stop.bottom) / 2 });
    ASSERT_TRUE(wait_for([&] { return block.play_state() != 2; }, 5s)) << block.play_state();
    m_stopped = true;
    EXPECT_TRUE(wait_for([&] { return shows_background("MAIN_MINI", screen); }, 5s));
}

// The defects a new user met in an hour of daily use, met again the same way: a file the engine
// refuses, Stop, the arrows and the shared block during radio, a station that cannot be reached.
class DailyUseTest : public SpectrumWindowTest {
protected:
    // The pixels of a control of the main window as the screen shows them.
    QImage shown(std::string_view name, ScreenReader const& screen)
    {
        auto const& control = control_of("MAIN", name);
        auto const [left, top, width, height] = geometry();
        return screen.grab(left + control.xpos, top + control.ypos, control.width, control.height);
    }

    // A second start hands the file or address over to the running player, which plays it.
    void hand_over(std::string const& song)
    {
        auto const second = start_player({ song });
        int status = -1;
        ASSERT_TRUE(wait_for([&] { return waitpid(second, &status, WNOHANG) == second; }, 15s));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    void press(std::string const& key)
    {
        std::string const command = "xdotool windowfocus " + m_window_id + " sleep 0.2 key " + key;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    int count_in_trace(std::string const& text) const
    {
        auto const all = trace();
        int count = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++count;
        return count;
    }
};

TEST_F(DailyUseTest, FailuresSayWhyStopClearsTheWindowAndRadioNeitherSeeksNorPublishesStaleTimes)
{
    ScreenReader const screen;
    m_stopped = true;
    auto const player = start_player({});
    ASSERT_TRUE(wait_for(
        [&] { return trace().find("----------- 4 ----------") != std::string::npos || kill(player, 0) != 0; }, 30s));
    ASSERT_EQ(kill(player, 0), 0) << "the player is running";
    take_idle_window();
    publication::SharedSongMemory block;
    ASSERT_TRUE(block.create(m_block_name));
    ASSERT_TRUE(block.existed_before());
    std::this_thread::sleep_for(500ms);
    QImage const idle_strip = shown("TEXT_INFO", screen);
    QImage const idle_channels = shown("STEREO", screen);

    // Random bytes named .mp3: the strip says why nothing plays; PLAY tries it again, visibly.
    auto const noise = m_directory / "music" / "noise.mp3";
    {
        std::string bytes(64 * 1024, '\0');
        std::uint32_t state = 20;
        for (auto& byte : bytes) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<char>(state >> 24);
        }
        std::ofstream(noise, std::ios::binary) << bytes;
    }
    hand_over(noise.string());
    ASSERT_TRUE(wait_for([&] { return count_in_trace("Cannot play noise: ") == 1; }, 10s));
    EXPECT_TRUE(wait_for([&] { return shown("TEXT_INFO", screen) != idle_strip; }, 5s)) << "the strip says why";
    EXPECT_NE(block.play_state(), 2);
    click("PLAY");
    EXPECT_TRUE(wait_for([&] { return count_in_trace("Cannot play noise: ") == 2; }, 10s)) << "PLAY answers";

    // A stereo song plays; the Right arrow seeks in it.
    auto const song = m_directory / "music" / "stereo.mp3";
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=330:duration=60 -ac 2 "
                           "-metadata title='Stereo Song' -metadata artist=Tester -b:a 128k '"
                  + song.string() + "'")
                              .c_str()),
        0);
    hand_over(song.string());
    ASSERT_TRUE(wait_for([&] { return block.play_state() == 2 && block.title() == "Stereo Song"; }, 10s));
    EXPECT_TRUE(wait_for([&] { return shown("STEREO", screen) != idle_channels; }, 5s)) << "the STEREO mark lights";
    press("Right");
    EXPECT_TRUE(wait_for([&] { return block.position() >= 5000; }, 3s)) << "the key reaches the player";

    // Stop: no song text and no STEREO mark stay behind.
    click("STOP");
    ASSERT_TRUE(wait_for([&] { return block.play_state() != 2; }, 5s));
    EXPECT_TRUE(wait_for([&] { return shown("STEREO", screen) == idle_channels; }, 5s)) << "no STEREO when stopped";
    EXPECT_TRUE(wait_for([&] { return shown("TEXT_INFO", screen) == idle_strip; }, 5s)) << "an empty strip";

    // Radio: the shared block has the stream's state, its elapsed time and length 0; the
    // arrows leave the last entry of the list playing.
    std::ifstream mp3_file(song, std::ios::binary);
    std::string const mp3((std::istreambuf_iterator<char>(mp3_file)), {});
    engine::test::StreamServer station(engine::test::StreamServer::Behaviour::IcyStream, mp3);
    hand_over(station.url());
    ASSERT_TRUE(wait_for([&] { return block.play_state() == 2 && block.position() > 1000; }, 15s))
        << "state " << block.play_state() << ", position " << block.position();
    EXPECT_EQ(block.total_time(), 0);
    auto const elapsed = block.position();
    press("Right");
    press("Right");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(block.play_state(), 2) << "Right does not end the stream";
    EXPECT_GT(block.position(), elapsed) << "the elapsed time goes on";
    EXPECT_EQ(block.total_time(), 0);

    // A station that cannot be reached: the strip says so and the player stops; the one
    // before it plays again.
    auto const failures = count_in_trace("인터넷 방송 재생 오류");
    hand_over("http://127.0.0.1:" + std::to_string(engine::test::StreamServer::closed_port()) + "/radio");
    ASSERT_TRUE(wait_for([&] { return count_in_trace("인터넷 방송 재생 오류") > failures; }, 15s));
    ASSERT_TRUE(wait_for([&] { return block.play_state() != 2; }, 5s));
    EXPECT_TRUE(wait_for([&] { return shown("TEXT_INFO", screen) != idle_strip; }, 5s));
    click("PREV");
    EXPECT_TRUE(wait_for([&] { return block.play_state() == 2; }, 15s)) << "the station before it plays again";
}

// Right after the start: a tap (press and release at once) on the window's face leaves the
// window where it is however the pointer moves on, and the exit button, pressed within the
// first ten seconds, ends the player when the start-up is over instead of being forgotten.
TEST_F(PlayerWindowTest, ATapLeavesTheWindowInPlaceAndAnEarlyExitIsCarriedOut)
{
    m_stopped = true;
    auto const player = start_player({});
    ASSERT_TRUE(wait_for(
        [&] { return trace().find("----------- 4 ----------") != std::string::npos || kill(player, 0) != 0; }, 30s));
    auto const started = std::chrono::steady_clock::now();
    take_idle_window();

    // A point of the face that no control of any section covers.
    setenv("XDG_CACHE_HOME", (m_directory / "test-cache").c_str(), 1);
    skin::SkinUnpacker unpacker(VELMORA_DIST_DIR);
    ASSERT_TRUE(unpacker.unpack(skin::skins_folder(VELMORA_DIST_DIR) / std::string(skin::default_skin_file)));
    skin::SkinDescription description;
    ASSERT_TRUE(description.load(unpacker.skin_dir()));
    skin::SkinControlList controls;
    skin::SkinSectionLoader loader(skin::theme_none, {});
    std::string_view const sections[]
        = { "//Background", "//Controls", "//Status", "//Slider", "//Time", "//InfoText", "//Vis", "//Menu" };
    loader.load_sections(*description.find_section_file("MAIN"), controls, sections);
    auto const* face = controls.find("MAIN")->image(0);
    controls.relayout("Controls", face->img_width, face->img_height);
    std::optional<std::pair<int, int>> free_point;
    for (int y = face->img_height / 2; y < face->img_height - 8 && !free_point; y += 2)
        for (int x = face->img_width / 2; x < face->img_width - 8 && !free_point; x += 2)
            if (std::none_of(controls.begin(), controls.end(),
                    [&](auto const& control) { return control->name != "MAIN" && control->contains(x, y); }))
                free_point = std::pair { x, y };
    ASSERT_TRUE(free_point) << "the face has room between its controls";

    auto const before = screen_point("MAIN");
    auto const [left, top] = std::pair { before.first - face->img_width / 2, before.second - face->img_height / 2 };
    for (int tap = 0; tap < 3; ++tap) {
        int const x = left + free_point->first;
        int const y = top + free_point->second;
        std::string const command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)
            + " sleep 0.2 mousedown 1 mouseup 1 sleep 0.2 mousemove " + std::to_string(x + 60) + " "
            + std::to_string(y + 40) + " sleep 0.2 mousemove " + std::to_string(x + 120) + " " + std::to_string(y + 80)
            + " sleep 0.3";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(screen_point("MAIN"), before) << "tap " << tap << ": the window stays where it was";
    }

    ASSERT_LT(std::chrono::steady_clock::now() - started, 9s) << "the exit comes during the first ten seconds";
    click("MAIN_SYS_EXIT");
    EXPECT_TRUE(wait_for([&] { return output_of("xdotool search --onlyvisible --name '^Player$'").empty(); }, 3s))
        << "the player leaves the screen at once";
    int status = -1;
    ASSERT_TRUE(wait_for([&] { return waitpid(player, &status, WNOHANG) == player; }, 15s))
        << "and ends when the start-up is over";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
} // namespace velmora::test
