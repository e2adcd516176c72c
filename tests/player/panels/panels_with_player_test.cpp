// The equalizer and media-library panels with the player around them: the frame of `velmora`
// in this process, with build/dist's own engine (on its clock-paced null sink), panels, lyric
// modules and skin, driven as a user drives them. The equalizer button shows the panel, a band
// dragged reaches the engine, the values survive a restart and off switches the engine's
// equalizer off; the library scans a folder, finds a song by a part of its title, plays it,
// follows its lyric line by line, seeks to a line that is clicked, and its editor's lyric is
// written into the file by manual marking.

#include "common/messages.h"
#include "common/profile.h"
#include "modules/lyrictag/lyric_storage.h"
#include "modules/panel/list_view.h"
#include "modules/panel/panel_skin.h"
#include "platform/core/message_loop.h"
#include "platform/gui/gui_session.h"
#include "platform/gui/input.h"
#include "platform/gui/native_window.h"
#include "platform/gui/qt_backend.h"
#include "platform/gui/window_ops.h"
#include "player/app/player_frame.h"
#include "player/publication/shared_song_memory.h"
#include "player/skin/marquee_text.h"
#include "tests/common/scratch_directory.h"
#include "tests/modules/PlayList/audio_material.h"
#include "tests/support/modal_answer.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <fstream>
#include <gtest/gtest.h>

namespace velmora::app::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace msg = velmora::messages;
using velmora::playlist::test::make_song;

class PanelsWithPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY"))
            s_gui = std::make_unique<platform::GuiSession>();
    }
    static void TearDownTestSuite() { s_gui.reset(); }

    void SetUp() override
    {
        if (!s_gui)
            GTEST_SKIP() << "the panels with the player need a display (run under xvfb-run)";
    }

    PanelsWithPlayerTest()
    {
        for (char const* folder : { "config", "run", "data", "cache", "music" })
            fs::create_directories(m_directory / folder);
        fs::permissions(m_directory / "run", fs::perms::owner_all);
        setenv("VELMORA_PROGRAM_DIR", VELMORA_DIST_DIR, 1);
        setenv("VELMORA_CONFIG_DIR", (m_directory / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_directory / "run").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_directory / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_directory / "config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (m_directory / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_directory / "cache").c_str(), 1);
        setenv("VELMORA_AUDIO", "null", 1);
        setenv("VELMORA_TRACE", (m_directory / "trace.log").c_str(), 1);
        std::ofstream(m_directory / "config" / "Info.ini")
            << "[MAIN]\r\nvolume=100\r\nplaylist=1\r\nmedialibrary=1\r\n";
    }
    ~PanelsWithPlayerTest() override
    {
        stop();
        for (char const* name : { "VELMORA_PROGRAM_DIR", "VELMORA_CONFIG_DIR", "XDG_RUNTIME_DIR", "XDG_DATA_HOME",
                 "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CACHE_HOME", "VELMORA_AUDIO", "VELMORA_TRACE" })
            unsetenv(name);
    }

    // The player's frame, through its staged start-up.
    void start()
    {
        FrameSetup setup { .program_directory = VELMORA_DIST_DIR,
            .files = settings::SettingsFiles::open(m_directory / "config"),
            .publication_name = "Velmora Panels Test " + std::to_string(getpid()),
            .listen_for_instances = false };
        m_frame = std::make_unique<PlayerFrame>(std::move(setup));
        ASSERT_TRUE(m_frame->start());
        ASSERT_TRUE(run_until([&] { return m_frame->start_up().step() >= 4; }));
        m_block.emplace();
        ASSERT_TRUE(m_block->create("Velmora Panels Test " + std::to_string(getpid())));
    }
    void stop()
    {
        m_block.reset();
        if (!m_frame)
            return;
        if (platform::is_window(m_frame->main_window()))
            platform::destroy_window(m_frame->main_window());
        m_frame->shut_down();
        m_frame.reset();
        platform::Message left;
        while (platform::peek_message(left)) { }
    }

    // Serves the player's loop (its messages and timers, Qt's events) until the condition holds;
    // false when the time is up.
    static bool run_until(std::function<bool()> const& done, std::chrono::milliseconds limit = 30s)
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            // A message box nobody expected would hold the player; it fails the test instead.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "a message box: " << box->text().toStdString();
                box->close();
            }
            platform::Message message;
            while (platform::peek_message(message))
                platform::dispatch_message(message);
        }
        return true;
    }
    static void run_for(std::chrono::milliseconds time)
    {
        run_until([] { return false; }, time);
    }

    std::string trace() const
    {
        std::ifstream in(m_directory / "trace.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t trace_count(std::string_view line) const
    {
        std::string const text = trace();
        std::size_t count = 0;
        for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    }

    platform::WindowHandle panel(char const* caption) const { return m_frame->panels().find(caption); }
    static platform::Rect control_of(panel::PanelLook const& look, std::string_view name)
    {
        auto const skin = panel::PanelSkin::installed(look);
        auto const* found = skin.controls().find(name);
        EXPECT_NE(found, nullptr) << name;
        return found ? found->rect() : platform::Rect {};
    }
    static platform::Point centre(platform::Rect rect)
    {
        return { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 };
    }
    static void click(platform::WindowHandle window, platform::Point point)
    {
        auto const at = platform::point_lparam(point.x, point.y);
        platform::send_message(window, msg::MouseMove, 0, at);
        platform::send_message(window, msg::LeftButtonDown, platform::MouseLeftButton, at);
        platform::send_message(window, msg::LeftButtonUp, 0, at);
    }
    void click_main(std::string_view name)
    {
        platform::send_message(m_frame->main_window(), msg::MouseMove, 0, platform::point_lparam(-1, -1));
        auto const* found = m_frame->window().controls().find(name);
        ASSERT_NE(found, nullptr) << name;
        click(m_frame->main_window(), centre(found->rect()));
    }
    template<typename Widget> Widget* child_of(char const* caption)
    {
        auto* backend = platform::QtBackend::current();
        QWidget* widget = backend ? backend->native_window(panel(caption)) : nullptr;
        return widget ? widget->findChild<Widget*>() : nullptr;
    }

    static inline std::unique_ptr<platform::GuiSession> s_gui;
    velmora::test::ScratchDirectory m_directory;
    std::unique_ptr<PlayerFrame> m_frame;
    std::optional<publication::SharedSongMemory> m_block;
};

constexpr panel::PanelLook equalizer_look { "EQ", "", { 420, 180 }, "Equalizer" };
constexpr panel::PanelLook library_look { "MLB_BASE", "MLB_LIST", { 560, 380 }, "MediaLibrary" };

TEST_F(PanelsWithPlayerTest, TheEqualizerPanelDrivesTheEnginesEqualizerAndKeepsItsValues)
{
    auto const song = make_song(m_directory / "music" / "tone.mp3", 30, { { "title", "Tone" } });
    start();
    auto const equalizer = panel(binding::equalizer_caption);
    ASSERT_NE(equalizer, 0u);
    EXPECT_FALSE(platform::is_window_visible(equalizer));
    click_main("EQUALIZER");
    EXPECT_TRUE(platform::is_window_visible(equalizer)) << "the button shows the panel";

    // A song plays, the equalizer is switched on and band 3 dragged to the top (+12 dB).
    binding::SongRecord record {};
    std::snprintf(record.path, sizeof record.path, "%s", song.c_str());
    platform::send_message(m_frame->panels().find(binding::play_list_caption), msg::PanelAddFile, 0,
        reinterpret_cast<platform::LParam>(&record));
    ASSERT_TRUE(run_until([&] { return m_block->play_state() == 2; }));
    click(equalizer, centre(control_of(equalizer_look, "EQ_ONOFF")));
    ASSERT_TRUE(run_until([&] { return trace_count("engine: EnableEQualizer 1") >= 1; }));
    auto const band = control_of(equalizer_look, "EQ_BAND3_BACK");
    auto const middle = centre(band);
    platform::send_message(
        equalizer, msg::LeftButtonDown, platform::MouseLeftButton, platform::point_lparam(middle.x, middle.y));
    platform::send_message(
        equalizer, msg::MouseMove, platform::MouseLeftButton, platform::point_lparam(middle.x, band.top - 30));
    platform::send_message(equalizer, msg::LeftButtonUp, 0, platform::point_lparam(middle.x, band.top - 30));
    ASSERT_TRUE(run_until([&] { return trace().find("engine: SetEQualizerValue 12 12 12 0 12") != std::string::npos; }))
        << "the dragged band reaches SetEQualizerValue";

    // The player ends and starts again: the panel keeps the values, and the song starts with them.
    stop();
    fs::remove(m_directory / "trace.log");
    start();
    platform::send_message(m_frame->panels().find(binding::play_list_caption), msg::PanelAddFile, 0,
        reinterpret_cast<platform::LParam>(&record));
    ASSERT_TRUE(run_until([&] { return m_block->play_state() == 2; }));
    EXPECT_NE(trace().find("engine: SetEQualizerValue 12 12 12 0 12"), std::string::npos) << trace();
    EXPECT_GE(trace_count("engine: EnableEQualizer 1"), 1u);

    // Off switches the engine's equalizer off.
    click(panel(binding::equalizer_caption), centre(control_of(equalizer_look, "EQ_ONOFF")));
    EXPECT_TRUE(run_until([&] { return trace_count("engine: EnableEQualizer 0") >= 1; }));
}

TEST_F(PanelsWithPlayerTest, TheLibraryFindsPlaysFollowsSeeksAndMarks)
{
    // A song with a line every second, and two without lyrics.
    auto const music = m_directory / "music";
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
    start();
    auto const library = panel(binding::media_library_caption);
    ASSERT_NE(library, 0u);
    EXPECT_TRUE(platform::is_window_visible(library)) << "shown as the settings say";

    // The folder is added with the add button's dialog and scanned.
    {
        velmora::test::ModalAnswer<QFileDialog> chooser([&](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(music.string()));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        click(library, centre(control_of(library_look, "MLB_ADD_FOLDER")));
    }
    ASSERT_TRUE(run_until([&] { return trace().find("MediaLibrary: scanned: 3 songs, 3 read") != std::string::npos; }));

    // Search as you type, then the one song found is played.
    auto* search = child_of<QLineEdit>(binding::media_library_caption);
    ASSERT_NE(search, nullptr);
    search->setText("rai");
    platform::send_message(library, msg::KeyDown, platform::VkDown);
    platform::send_message(library, msg::KeyDown, platform::VkReturn);
    ASSERT_TRUE(run_until([&] { return m_block->title() == "Evening Rain" && m_block->play_state() == 2; }))
        << m_block->title();

    // The lyric page follows the playing song line by line.
    click(library, centre(control_of(library_look, "MLB_TAB_LYRIC")));
    ASSERT_TRUE(run_until([&] { return trace().find("MediaLibrary: lyric line 3 of 30") != std::string::npos; }));
    EXPECT_LT(trace().find("MediaLibrary: lyric line 2 of 30"), trace().find("MediaLibrary: lyric line 3 of 30"));

    // A click on line 20 seeks the song there.
    auto const skin = panel::PanelSkin::installed(library_look);
    auto const style = skin.style_of("MLB_LYRIC");
    panel::ListView lyric_list;
    lyric_list.set_area(skin.list_area());
    lyric_list.set_header_shown(false);
    lyric_list.set_font(skin::make_font(style.font_face, style.height > 0 ? style.height : 14, style.weight));
    // Line 3 is current and the list scrolls it to the middle only once it is past the middle.
    int const row_y = lyric_list.area().top + lyric_list.row_height() * 10 + lyric_list.row_height() / 2;
    click(library, { lyric_list.area().left + 40, row_y });
    ASSERT_TRUE(run_until([&] { return m_block->position() >= 10'000; }, 5s)) << "at " << m_block->position() << " ms";
    EXPECT_LT(m_block->position(), 14'000);
    EXPECT_TRUE(run_until([&] { return trace().find("MediaLibrary: lyric line 11 of 30") != std::string::npos; }));

    // The editor: the file's lyric loaded, one line marked while the song plays, the rest
    // edited by hand, and WRITE puts it into the file by manual marking.
    click(library, centre(control_of(library_look, "MLB_TAB_EDITOR")));
    click(library, centre(control_of(library_look, "MLB_EDIT_LOAD")));
    auto* editor = child_of<QPlainTextEdit>(binding::media_library_caption);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->toPlainText().startsWith("[00:01:00]Line 1\n[00:02:00]Line 2"));
    editor->setPlainText("Refrain\n[00:20:00]Second line");
    click(library, centre(control_of(library_look, "MLB_EDIT_MARK")));
    EXPECT_TRUE(editor->toPlainText().contains(QRegularExpression("^\\[00:1\\d:\\d\\d\\]Refrain\n")))
        << editor->toPlainText().toStdString();
    std::string said;
    {
        velmora::test::ModalAnswer<QMessageBox> notice([&](QMessageBox& box) {
            said = box.text().toStdString();
            box.accept();
        });
        click(library, centre(control_of(library_look, "MLB_EDIT_WRITE")));
    }
    EXPECT_EQ(said, m_frame->texts().text("sz_lyric_marking_success")) << "in the language the player speaks";
    auto const written = lyrictag::read_lyrics(sung);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->text.substr(10), "Refrain\r\n[00:20:00]Second line");
}

} // namespace
} // namespace velmora::app::test
