// The equalizer and media-library panels as a user meets them, in real X windows: `velmora`
// from build/dist runs as its own process and the pointer and keyboard (xdotool) work the
// skinned controls where the skin puts them. The equalizer button shows the panel, a band
// dragged reaches the engine's SetEQualizerValue, the values survive a restart and off switches
// the engine's equalizer off. The library's add button takes the music folder, the search box
// finds a song by a part of its title and Enter plays it, the lyric page follows the song and
// seeks to a clicked line, and the editor's lyric is written into the file by manual marking.

#include "modules/lyrictag/lyric_storage.h"
#include "modules/panel/list_view.h"
#include "modules/panel/panel_skin.h"
#include "player/publication/shared_song_memory.h"
#include "player/skin/hls.h"
#include "player/skin/marquee_text.h"
#include "player/skin/skin_description.h"
#include "player/skin/skin_package.h"
#include "player/skin/skin_section_loader.h"
#include "tests/modules/PlayList/audio_material.h"
#include "tests/support/command_output.h"
#include "tests/support/player_home.h"
#include "tests/support/spawn_program.h"

#include <QGuiApplication>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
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
using velmora::playlist::test::make_song;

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

void xdotool(std::string const& arguments)
{
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

constexpr panel::PanelLook equalizer_look { "EQ", "", { 420, 180 }, "Equalizer" };
constexpr panel::PanelLook library_look { "MLB_BASE", "MLB_LIST", { 560, 380 }, "MediaLibrary" };

class PanelsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "a real-window test needs a display (run it under xvfb-run)";
        static int argc = 1;
        static char name[] = "player_panels_window_tests";
        static char* argv[] = { name, nullptr };
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (!QGuiApplication::instance())
            m_application = std::make_unique<QGuiApplication>(argc, argv); // fonts of the lyric list
        m_directory = fs::path(::testing::TempDir()) / ("panels-window-" + std::to_string(getpid()));
        m_block_name = "Velmora Panels Window Test " + std::to_string(getpid());
        m_environment = make_player_home(m_directory, m_block_name, { "Music" });
        m_environment.push_back("VELMORA_UPDATE_HOST=http://127.0.0.1:9");
        m_environment.push_back("XDG_CONFIG_HOME=" + (m_directory / "config").string());
        m_environment.push_back("XDG_DATA_DIRS=" + (m_directory / "data").string());
        std::ofstream(m_directory / "config" / "Info.ini")
            << "[MAIN]\r\nvolume=100\r\nplaylist=1\r\nmedialibrary=1\r\n[MAIN_POS]\r\nxpos=60\r\nypos=40\r\n";
        load_skin();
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

    // The shipped skin, unpacked in the test's own cache: where its controls stand.
    void load_skin()
    {
        setenv("XDG_CACHE_HOME", (m_directory / "test-cache").c_str(), 1);
        skin::SkinUnpacker unpacker(VELMORA_DIST_DIR);
        ASSERT_TRUE(unpacker.unpack(skin::skins_folder(VELMORA_DIST_DIR) / std::string(skin::default_skin_file)));
        ASSERT_TRUE(m_description.load(unpacker.skin_dir()));
        skin::SkinSectionLoader loader(skin::theme_none, {});
        std::string_view const sections[] = { "//Background", "//Controls" };
        loader.load_sections(*m_description.find_section_file("MAIN"), m_main_controls, sections);
        auto const* face = m_main_controls.find("MAIN")->image(0);
        m_main_controls.relayout("Controls", face->img_width, face->img_height);
    }

    pid_t start_player(std::vector<std::string> const& arguments)
    {
        pid_t const pid = spawn_program(std::string(VELMORA_DIST_DIR) + "/velmora", arguments, m_environment);
        EXPECT_GT(pid, 0) << "the player starts";
        m_started.push_back(pid);
        EXPECT_TRUE(wait_for(
            [&] { return trace().find("----------- 4 ----------") != std::string::npos || kill(pid, 0) != 0; }, 60s));
        EXPECT_EQ(kill(pid, 0), 0) << "the player is running";
        return pid;
    }

    // The player ends as the session's end ends it, writing what it keeps.
    void end_player(pid_t pid)
    {
        kill(pid, SIGTERM);
        int status = -1;
        ASSERT_TRUE(wait_for([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30s)) << "the player ends";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // The visible window whose desktop title matches: its left and top, or nothing.
    std::optional<platform::Point> window_at(std::string const& title) const
    {
        auto const shown = run_command("xdotool search --onlyvisible --name '" + title + "' getwindowgeometry --shell");
        std::optional<platform::Point> at;
        std::istringstream lines(shown.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("X="))
                at = platform::Point { std::stoi(line.substr(2)), at ? at->y : 0 };
            if (line.starts_with("Y=") && at)
                at->y = std::stoi(line.substr(2));
        }
        return at;
    }
    bool shown(std::string const& title) const { return window_at(title).has_value(); }

    // A pointer click at a point of a window.
    void click_in(std::string const& title, platform::Point point, int times = 1)
    {
        auto const at = window_at(title);
        ASSERT_TRUE(at) << title << " is not on show";
        xdotool("mousemove " + std::to_string(at->x + point.x) + " " + std::to_string(at->y + point.y)
            + " sleep 0.2 click --repeat " + std::to_string(times) + " 1");
    }
    static platform::Point centre(platform::Rect rect)
    {
        return { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 };
    }
    platform::Rect control_of(panel::PanelLook const& look, std::string_view name) const
    {
        auto const skin = panel::PanelSkin::from(look, m_description, skin::theme_none);
        auto const* found = skin.controls().find(name);
        EXPECT_NE(found, nullptr) << name;
        return found ? found->rect() : platform::Rect {};
    }
    void click_main(std::string const& main_title, std::string_view name)
    {
        auto const* found = m_main_controls.find(name);
        ASSERT_NE(found, nullptr) << name;
        click_in(main_title, centre(found->rect()));
    }

    std::string trace() const
    {
        std::ifstream in(m_directory / "trace.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool traced(std::string_view line) const { return trace().find(line) != std::string::npos; }

    publication::SharedSongMemory& block()
    {
        if (!m_block) {
            m_block.emplace();
            EXPECT_TRUE(m_block->create(m_block_name));
        }
        return *m_block;
    }

    std::unique_ptr<QGuiApplication> m_application;
    fs::path m_directory;
    std::string m_block_name;
    std::vector<std::string> m_environment;
    std::vector<pid_t> m_started;
    skin::SkinDescription m_description;
    skin::SkinControlList m_main_controls;
    std::optional<publication::SharedSongMemory> m_block;
};

TEST_F(PanelsWindowTest, TheEqualizerButtonBandsRestartAndSwitchReachTheEngine)
{
    auto const song = make_song(m_directory / "Music" / "tone.mp3", 60, { { "title", "Tone Song" } });
    std::string const main_title = "^Tone Song( - .*)?$";
    std::string const equalizer_title = "^Equalizer$";
    auto player = start_player({ song.string() });
    ASSERT_TRUE(wait_for([&] { return block().play_state() == 2 && shown(main_title); }, 30s));
    EXPECT_FALSE(shown(equalizer_title));

    click_main(main_title, "EQUALIZER");
    ASSERT_TRUE(wait_for([&] { return shown(equalizer_title); }, 5s)) << "the button shows the panel";
    click_in(equalizer_title, centre(control_of(equalizer_look, "EQ_ONOFF")));
    ASSERT_TRUE(wait_for([&] { return traced("engine: EnableEQualizer 1"); }, 5s)) << "the switch turns it on";

    // Band 3's thumb dragged above the top of its track: +12 dB, the engine's 0.
    auto const band = control_of(equalizer_look, "EQ_BAND3_BACK");
    auto const at = *window_at(equalizer_title);
    auto const middle = centre(band);
    xdotool("mousemove " + std::to_string(at.x + middle.x) + " " + std::to_string(at.y + middle.y)
        + " sleep 0.2 mousedown 1 sleep 0.1 mousemove " + std::to_string(at.x + middle.x) + " "
        + std::to_string(at.y + middle.y - 20) + " sleep 0.1 mousemove " + std::to_string(at.x + middle.x) + " "
        + std::to_string(at.y + band.top - 30) + " sleep 0.2 mouseup 1");
    ASSERT_TRUE(wait_for([&] { return traced("engine: SetEQualizerValue 12 12 12 0 12"); }, 5s))
        << "the dragged band reaches SetEQualizerValue\n"
        << trace();

    // A new start plays the song with the kept values.
    end_player(player);
    fs::remove(m_directory / "trace.log");
    m_block.reset();
    player = start_player({ song.string() });
    ASSERT_TRUE(wait_for([&] { return block().play_state() == 2; }, 30s));
    EXPECT_TRUE(wait_for([&] { return traced("engine: SetEQualizerValue 12 12 12 0 12"); }, 5s)) << trace();
    EXPECT_TRUE(traced("engine: EnableEQualizer 1"));

    // The panel was on show at the end, so it is again; its switch turns the engine's off.
    ASSERT_TRUE(wait_for([&] { return shown(equalizer_title); }, 5s));
    click_in(equalizer_title, centre(control_of(equalizer_look, "EQ_ONOFF")));
    EXPECT_TRUE(wait_for([&] { return traced("engine: EnableEQualizer 0"); }, 5s)) << "the switch turns it off";
}

TEST_F(PanelsWindowTest, TheLibraryScansFindsPlaysFollowsSeeksAndMarksByPointerAndKeys)
{
    // A song with a line every second, and two without lyrics, in the user's music folder.
    auto const music = m_directory / "Music";
    auto const sung = make_song(music / "rain.mp3", 40, { { "title", "Evening Rain" }, { "artist", "Aria" } });
    std::string lyric;
    for (int line = 1; line <= 30; ++line) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "[00:%02d:00]", line);
        lyric += std::string(line > 1 ? "\r\n" : "") + tag + "Line " + std::to_string(line);
    }
    ASSERT_TRUE(lyrictag::write_lyrics(sung, lyric, lyrictag::TimedForm::LineTimed));
    make_song(music / "light.mp3", 5, { { "title", "Morning Light" }, { "artist", "Aria" } });
    make_song(music / "drive.ogg", 5, { { "title", "Night Drive" }, { "artist", "Bo" } });
    std::string const library_title = "^MediaLibrary$";
    start_player({});
    ASSERT_TRUE(wait_for([&] { return shown(library_title); }, 10s)) << "shown as the settings say";

    // The add button's dialog opens in the music folder; Enter takes it.
    click_in(library_title, centre(control_of(library_look, "MLB_ADD_FOLDER")));
    ASSERT_TRUE(wait_for([&] { return shown("^Add a folder to the library$"); }, 10s));
    std::this_thread::sleep_for(500ms); // the dialog lists the folder before it takes keys
    xdotool("key Return");
    ASSERT_TRUE(wait_for([&] { return traced("MediaLibrary: scanned: 3 songs, 3 read"); }, 30s)) << trace();

    // Search as you type; Down chooses the one song found and Enter plays it.
    click_in(library_title, centre(control_of(library_look, "MLB_SEARCH")));
    xdotool("type --delay 50 rai");
    xdotool("key --delay 100 Down Return");
    ASSERT_TRUE(wait_for([&] { return block().title() == "Evening Rain" && block().play_state() == 2; }, 10s))
        << block().title();

    // The lyric page follows the song line by line.
    click_in(library_title, centre(control_of(library_look, "MLB_TAB_LYRIC")));
    ASSERT_TRUE(wait_for([&] { return traced("MediaLibrary: lyric line 3 of 30"); }, 10s));
    EXPECT_LT(trace().find("MediaLibrary: lyric line 2 of 30"), trace().find("MediaLibrary: lyric line 3 of 30"));

    // A click on line 20 (row 11 of the list: line 3 is current and the list keeps the top
    // until the current line passes the middle) seeks the song there.
    auto const skin = panel::PanelSkin::from(library_look, m_description, skin::theme_none);
    auto const style = skin.style_of("MLB_LYRIC");
    panel::ListView lyric_list;
    lyric_list.set_area(skin.list_area());
    lyric_list.set_header_shown(false);
    lyric_list.set_font(skin::make_font(style.font_face, style.height > 0 ? style.height : 14, style.weight));
    ASSERT_LT(block().position(), 8'000);
    click_in(library_title,
        { lyric_list.area().left + 40,
            lyric_list.area().top + lyric_list.row_height() * 10 + lyric_list.row_height() / 2 });
    ASSERT_TRUE(wait_for([&] { return block().position() >= 10'000; }, 5s)) << "at " << block().position() << " ms";
    EXPECT_LT(block().position(), 14'000);

    // The editor: the file's lyric loaded, replaced by typing, its first line marked while the
    // song plays, and WRITE puts it into the file by manual marking.
    click_in(library_title, centre(control_of(library_look, "MLB_TAB_EDITOR")));
    click_in(library_title, centre(control_of(library_look, "MLB_EDIT_LOAD")));
    click_in(library_title, centre(skin.list_area()));
    xdotool("key ctrl+a");
    xdotool("type --delay 30 Refrain");
    xdotool("key Return");
    xdotool("type --delay 30 '[00:20:00]Second line'");
    xdotool("key ctrl+Home");
    click_in(library_title, centre(control_of(library_look, "MLB_EDIT_MARK")));
    click_in(library_title, centre(control_of(library_look, "MLB_EDIT_WRITE")));
    std::string written;
    EXPECT_TRUE(wait_for(
        [&] {
            auto const stored = lyrictag::read_lyrics(sung);
            written = stored ? stored->text : "";
            return written.find("Second line") != std::string::npos;
        },
        10s))
        << written;
    EXPECT_EQ(written.substr(0, 5), "[00:1") << written;
    EXPECT_EQ(written.substr(10), "Refrain\r\n[00:20:00]Second line");
    xdotool("key Return"); // the notice that marking succeeded
}

} // namespace
} // namespace velmora::test
