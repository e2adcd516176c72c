// PlugIns/PlayList.ui loaded the way the player loads it (the binding's panel list), with a
// real Qt back end offscreen and the default skin unpacked by VlmrSkin.so.

#include "common/codepage.h"
#include "common/messages.h"
#include "modules/PlayList/drop_target.h"
#include "modules/PlayList/panel_window.h"
#include "modules/panel/list_view.h"
#include "modules/panel/panel_skin.h"
#include "platform/core/module.h"
#include "platform/gui/gui_session.h"
#include "platform/gui/input.h"
#include "platform/gui/native_window.h"
#include "platform/gui/qt_backend.h"
#include "platform/gui/window_ops.h"
#include "player/binding/panel_list.h"
#include "player/settings/settings.h"
#include "player/skin/skin_package.h"
#include "player/skin/skin_renderer.h"
#include "tests/common/scratch_directory.h"
#include "tests/modules/PlayList/audio_material.h"
#include "tests/modules/PlayList/panel_fixture.h"
#include "tests/support/modal_answer.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace velmora::playlist::test {
namespace {

namespace msg = velmora::messages;
using velmora::test::ScratchDirectory;

// The program folder fixed at build time through VELMORA_DIST_DIR; VlmrSkin.so, the skins folder
// and the default skin package are all looked up beneath it.
std::filesystem::path const dist = VELMORA_DIST_DIR;

// Each test gets a scratch directory, environment variables that point the panel's config, data
// and cache into it, an owner window, a fake main window and a PanelList that loads the play-list
// panel the way the player's binding does; a single GuiSession is shared by the whole suite.
class PanelModuleTest : public ::testing::Test {
protected:
    // The GUI session is made once before the first test and released after the last, so every
    // window a test creates lives and dies inside it.
    static void SetUpTestSuite() { s_gui = std::make_unique<platform::GuiSession>(); }
    static void TearDownTestSuite() { s_gui.reset(); }

    PanelModuleTest()
    {
        // These are set before any panel loads so that everything it reads or writes lands in the
        // scratch directory; the reload test relies on XDG_DATA_HOME to find playlist.m3u8 under
        // data/velmora.
        setenv("VELMORA_PROGRAM_DIR", dist.c_str(), 1);
        setenv("VELMORA_CONFIG_DIR", (m_directory / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_directory / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_directory / "cache").c_str(), 1);
        // The owner's procedure answers 0 to every message; the window only serves as the owner
        // the panel attaches to, which the first test checks with window_owner.
        m_owner = platform::create_window({ "MainWndCls", "Velmora", 0,
            [](platform::WindowHandle, unsigned, platform::WParam, platform::LParam) -> platform::LResult {
                return 0;
            } });
        // The host block hands the panel both windows: the owner to attach to, and the fake main
        // window whose received messages the tests inspect.
        m_host.owner_window = m_owner;
        m_host.main_window = m_main.handle();
    }
    // Panels are unloaded before the owner is destroyed, so the panel's window never outlives its
    // owner; only VELMORA_PROGRAM_DIR is unset, and the next test's constructor sets the other
    // variables again anyway.
    ~PanelModuleTest() override
    {
        m_panels.unload_all();
        platform::destroy_window(m_owner);
        unsetenv("VELMORA_PROGRAM_DIR");
    }

    // What the player's skin start-up does: the default package unpacked into the cache.
    void unpack_default_skin()
    {
        // The skin library is loaded from the program folder, DeCompressSkin unpacks the default
        // package and must answer 1, and GetSkinDir reports the folder it used; tests that skip
        // this helper run the panel with no skin at all.
        auto unpacker = platform::Module::load(dist / "VlmrSkin.so");
        ASSERT_TRUE(unpacker) << unpacker.error();
        auto* unpack = unpacker->function<int(char const*)>("DeCompressSkin");
        ASSERT_NE(unpack, nullptr);
        auto const package = skin::skins_folder(dist) / std::string(skin::default_skin_file);
        ASSERT_EQ(unpack(package.c_str()), 1) << package;
        auto* skin_dir = unpacker->function<char const*()>("GetSkinDir");
        // Kept so a test can load the same skin description and render the PLAYLIST window itself
        // for comparison.
        m_skin_folder = skin_dir();
    }
    platform::WindowHandle load()
    {
        // 100 and 50 are the left and top the first test expects back in window_rect; a handle of
        // 0 means the load failed, which every test asserts against.
        m_panel = m_panels.load(binding::play_list_panel, &m_host, 100, &m_language_holder, 50);
        return m_panel;
    }
    platform::LResult send(unsigned message, platform::WParam wparam = 0, platform::LParam lparam = 0)
    {
        // Messages go through the PanelList by the panel's caption, the same way the player
        // reaches it, rather than straight to the window handle.
        return m_panels.send(binding::play_list_caption, message, wparam, lparam);
    }
    std::vector<std::string> listed()
    {
        std::vector<std::string> paths;
        // Marking entry 0 as playing moves the walk's start to the top; this also changes the
        // panel's current entry, which later steps in the contract test depend on.
        send(msg::PanelMarkPlaying, 0); // the first entry becomes current
        for (int which = 0;; ++which) {
            // Walk the list through the panel's own answers: current, then next until the end.
            auto const* record
                = reinterpret_cast<binding::SongRecord const*>(send(msg::PanelSongQuery, which == 0 ? 0 : 2));
            // The walk ends on a null answer; with no settings record passed, the panel answers
            // null after the last entry instead of wrapping around.
            if (!record)
                return paths;
            paths.emplace_back(record->path);
        }
    }
    // Where the panel draws row i, computed with the panel's own skin and list geometry.
    platform::Point row_point(std::size_t row)
    {
        // Rebuilds the panel's list geometry from the installed skin; x lies 30 px inside the
        // list's left edge, and y is the middle of view row + 1, because the header takes the
        // first row height. With the list top at 40 and a row height of 16, row 0 gives 40 + 16 +
        // 8 = 64.
        panel::PanelSkin const skin = panel::PanelSkin::installed(panel_look);
        panel::ListView view;
        view.set_area(skin.list_area());
        view.set_font(skin.font());
        return { view.area().left + 30,
            view.area().top + view.row_height() * (static_cast<int>(row) + 1) + view.row_height() / 2 };
    }
    // Packs a point the way mouse messages carry their position.
    platform::LParam at(platform::Point point) { return platform::point_lparam(point.x, point.y); }

    static std::unique_ptr<platform::GuiSession> s_gui;
    ScratchDirectory m_directory;
    FakeMainWindow m_main;
    platform::WindowHandle m_owner { 0 };
    binding::PanelHostBlock m_host {};
    // Only its address is handed to the panel at load time.
    int const m_language_holder { 0 };
    binding::PanelList m_panels;
    // Handle of the most recent load, 0 until load() runs.
    platform::WindowHandle m_panel { 0 };
    std::string m_skin_folder;
};

std::unique_ptr<platform::GuiSession> PanelModuleTest::s_gui;

TEST_F(PanelModuleTest, InitializeMakesASkinnedPlayListWindowAtTheGivenPlace)
{
    unpack_default_skin();
    ASSERT_NE(load(), 0u);
    EXPECT_EQ(platform::window_caption(m_panel), "PlayList");
    EXPECT_EQ(platform::window_owner(m_panel), m_owner);
    EXPECT_FALSE(platform::is_window_visible(m_panel)) << "hidden until the settings say it is shown";
    // The main window here has no native face, so the panel stands at the left and top given.
    EXPECT_EQ(platform::window_rect(m_panel), platform::Rect::from_size(100, 50, 420, 300));

    // The panel stays hidden until a settings record with playlist_shown arrives; the panel
    // answers 1 and then shows itself.
    settings::Settings settings;
    settings.playlist_shown = true;
    EXPECT_EQ(send(msg::PanelSettingsChanged, 0, reinterpret_cast<platform::LParam>(&settings)), 1);
    EXPECT_TRUE(platform::is_window_visible(m_panel));

    // Outside the list the face is the skin's PLAYLIST window at rest, buttons included.
    skin::SkinDescription description;
    // The reference image comes from the same unpacked skin, rendered independently of the panel.
    ASSERT_TRUE(description.load(m_skin_folder));
    auto const rest = skin::render_at_rest(description, "PLAYLIST");
    ASSERT_TRUE(rest) << rest.error();
    QImage const face = platform::window_face(m_panel);
    ASSERT_EQ(face.size(), QSize(420, 300));
    // Sample points outside the list area, on buttons and frame, must match the skin's at-rest
    // picture pixel for pixel.
    for (QPoint point : { QPoint(24, 280), QPoint(400, 19), QPoint(52, 280), QPoint(30, 16), QPoint(210, 290) })
        EXPECT_EQ(face.pixel(point), rest->image.pixel(point)) << point.x() << "," << point.y();
    // Alpha 0 at the corner shows the window shape cuts away what the rounded skin leaves out.
    EXPECT_EQ(qAlpha(face.pixel(0, 0)), 0) << "the rounded corner is outside the shape";
}

TEST_F(PanelModuleTest, WithoutASkinThePanelStillWorksInItsPlainLook)
{
    // No unpack_default_skin here, so the panel loads with no skin yet keeps its 420 px width.
    ASSERT_NE(load(), 0u);
    EXPECT_EQ(platform::window_rect(m_panel).width(), 420);
    auto const song = make_song(m_directory / "song.mp3", 2);
    binding::SongRecord record {};
    // snprintf copies the path into the fixed record buffer, cut short rather than overflowing if
    // the path were longer.
    std::snprintf(record.path, sizeof record.path, "%s", song.c_str());
    EXPECT_EQ(send(msg::PanelAddFile, 1, reinterpret_cast<platform::LParam>(&record)), 1);
    EXPECT_EQ(listed(), (std::vector<std::string> { song.string() }));
}

TEST_F(PanelModuleTest, EveryMessageOfThePanelContractIsAnswered)
{
    unpack_default_skin();
    ASSERT_NE(load(), 0u);
    auto const first = make_song(m_directory / "first.mp3", 2, { { "title", "First" } });
    auto const second = make_song(m_directory / "second.ogg", 2);
    binding::SongRecord record {};
    std::snprintf(record.path, sizeof record.path, "%s", first.c_str());
    EXPECT_EQ(send(msg::PanelAddFile, 1, reinterpret_cast<platform::LParam>(&record)), 1);

    // 6001: the file dialog, answered as a user would.
    {
        // ModalAnswer catches the file dialog the panel opens, selects the second song and accepts
        // it, so the modal loop ends without a user.
        velmora::test::ModalAnswer<QFileDialog> chooser([&](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(second.string()));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        // The add-files command answers 0 rather than 1, unlike the panel messages below.
        EXPECT_EQ(send(msg::Command, msg::PanelAddFiles), 0);
    }
    EXPECT_EQ(listed(), (std::vector<std::string> { first.string(), second.string() }));

    settings::Settings settings;
    settings.repeat = msg::RepeatMode::All;
    // listed() left the last song current, so asking for the next one under repeat-all wraps
    // around to First.
    auto const* answer = reinterpret_cast<binding::SongRecord const*>(
        send(msg::PanelSongQuery, 2, reinterpret_cast<platform::LParam>(&settings)));
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer->title, "First") << "repeat-all wraps from the last song to the first";
    // Each remaining message of the contract must be answered with 1; the values sent only need to
    // be acceptable, not meaningful.
    EXPECT_EQ(send(msg::PanelMarkPlaying, 0), 1);
    EXPECT_EQ(send(msg::PanelLyricStatus, 0, reinterpret_cast<platform::LParam>(first.c_str())), 1);
    EXPECT_EQ(send(msg::PanelLyricsWritten, 0, reinterpret_cast<platform::LParam>(first.c_str())), 1);
    EXPECT_EQ(send(msg::PanelStartUp), 1);
    EXPECT_EQ(send(msg::PanelHttpLibrary, 0, 0), 1);
    EXPECT_EQ(send(msg::PanelRepeatMode, 2), 1);
    EXPECT_EQ(send(msg::PanelShuffle, 1), 1);
    EXPECT_EQ(send(msg::PanelPlayListMode, 1), 1);
    EXPECT_EQ(send(msg::EngineStreamText, static_cast<platform::WParam>(msg::stream_text_marker),
                  reinterpret_cast<platform::LParam>("Now")),
        1);
    EXPECT_EQ(send(msg::PanelSettingsChanged, 0, reinterpret_cast<platform::LParam>(&settings)), 1);
    settings.fonts.play_list = { "Sans", 15, 700, { 0xFF, 0xFF00, 0xFF0000, 0, 0 } };
    EXPECT_EQ(send(msg::PanelPlayListFont, 0, reinterpret_cast<platform::LParam>(&settings)), 1);
    // A font message with no settings record is still answered, just with nothing taken from it.
    EXPECT_EQ(send(msg::PanelPlayListFont, 0, 0), 1); // no record: nothing to take
    settings.fonts.play_list_chosen = true;
    EXPECT_EQ(send(msg::PanelSettingsChanged, 0, reinterpret_cast<platform::LParam>(&settings)), 1);
    skin::SkinDescription description;
    ASSERT_TRUE(description.load(m_skin_folder));
    // The skin change carries the theme number and the freshly loaded description.
    EXPECT_EQ(send(msg::PanelSkinChanged, static_cast<platform::WParam>(skin::theme_first_predefined),
                  reinterpret_cast<platform::LParam>(&description)),
        1);
    EXPECT_EQ(send(msg::PanelQueryEndSession), 1);

    // Clearing the fake main window's record means only messages caused by the exit are compared.
    m_main.forget();
    EXPECT_EQ(send(msg::PanelPlayerExiting), 1);
    // The exit-complete message reaches the main window only after waiting work has been pumped.
    pump_waiting();
    EXPECT_EQ(m_main.received(), (std::vector<Received> { { msg::PanelExitComplete, 0 } }));
}

TEST_F(PanelModuleTest, DropsClicksKeysAndDoubleClicksActOnTheList)
{
    unpack_default_skin();
    ASSERT_NE(load(), 0u);
    std::vector<std::filesystem::path> songs;
    for (char const* name : { "a.mp3", "b.mp3", "c.mp3" })
        songs.push_back(make_song(m_directory / name, 2));

    // Dropped from the file manager.
    QMimeData data;
    QList<QUrl> urls;
    for (auto const& song : songs)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(song.string())));
    data.setUrls(urls);
    // The Qt widget behind the panel's handle; drag and drop events are delivered straight to it,
    // as from another program.
    auto* widget = platform::QtBackend::current()->native_window(m_panel);
    ASSERT_NE(widget, nullptr);
    QPoint const drop_point(row_point(0).x, row_point(0).y);
    // As a drag from another program arrives: it enters, then it is dropped.
    QDragEnterEvent enter(drop_point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    // The enter event has to be accepted, or the drop that follows would not be taken.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(drop_point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Compares file names only, because make_song puts the songs under the scratch directory; each
    // call also runs listed(), which resets the current entry to the first.
    auto const names = [&] {
        std::vector<std::string> result;
        for (auto const& path : listed())
            result.push_back(std::filesystem::path(path).filename().string());
        return result;
    };
    EXPECT_EQ(names(), (std::vector<std::string> { "a.mp3", "b.mp3", "c.mp3" }));

    // The dropped songs are selected; a click selects the first alone, a drag moves it below
    // the third.
    platform::send_message(m_panel, msg::LeftButtonDown, 0, at(row_point(0)));
    platform::send_message(m_panel, msg::LeftButtonUp, 0, at(row_point(0)));
    platform::send_message(m_panel, msg::LeftButtonDown, 0, at(row_point(0)));
    platform::send_message(m_panel, msg::MouseMove, platform::MouseLeftButton, at(row_point(1)));
    platform::Point below_last = row_point(2);
    below_last.y += 6;
    platform::send_message(m_panel, msg::MouseMove, platform::MouseLeftButton, at(below_last));
    platform::send_message(m_panel, msg::LeftButtonUp, 0, at(below_last));
    EXPECT_EQ(names(), (std::vector<std::string> { "b.mp3", "c.mp3", "a.mp3" }));

    // Click the first row and delete it.
    platform::send_message(m_panel, msg::LeftButtonDown, 0, at(row_point(0)));
    platform::send_message(m_panel, msg::LeftButtonUp, 0, at(row_point(0)));
    // Delete removes the selected first row, b.mp3.
    platform::send_message(m_panel, msg::KeyDown, platform::VkDelete);
    EXPECT_EQ(names(), (std::vector<std::string> { "c.mp3", "a.mp3" }));

    // Dragging the first column's border in the header widens it in the player's column table.
    settings::Settings settings;
    // Sending the settings gives the panel the player's column table; the panel writes changes
    // back into this same object, which the check below reads.
    send(msg::PanelSettingsChanged, 0, reinterpret_cast<platform::LParam>(&settings));
    int const width = settings.columns.columns[0].width;
    // x is the list's left edge plus the first column's width; y is row 0's y minus one row
    // height, which is the middle of the header row. With a row height of 16, the point sits 16 px
    // above row 0.
    platform::Point border { row_point(0).x - 30 + width, row_point(0).y - row_point(1).y + row_point(0).y };
    platform::send_message(m_panel, msg::LeftButtonDown, 0, at(border));
    platform::send_message(m_panel, msg::MouseMove, platform::MouseLeftButton, at({ border.x + 25, border.y }));
    platform::send_message(m_panel, msg::LeftButtonUp, 0, at({ border.x + 25, border.y }));
    // The 25 px drag is added to the first column's stored width.
    EXPECT_EQ(settings.columns.columns[0].width, width + 25);

    // A double-click makes the row current and asks the player to play it.
    m_main.forget();
    std::string played;
    // The current song is read at the moment the ask arrives, so played shows which row the
    // double-click made current.
    m_main.on_command([&](unsigned number) {
        if (number == msg::PanelAskPlay)
            played = reinterpret_cast<binding::SongRecord const*>(send(msg::PanelSongQuery, 0))->path;
    });
    // After the delete the list is c.mp3, a.mp3, so row 1 is a.mp3.
    platform::send_message(m_panel, msg::LeftButtonDoubleClick, 0, at(row_point(1)));
    EXPECT_EQ(m_main.received(), (std::vector<Received> { command(msg::PanelAskPlay) }));
    EXPECT_EQ(std::filesystem::path(played).filename(), "a.mp3");
}

TEST_F(PanelModuleTest, TheListSurvivesAnUnloadAndAReload)
{
    ASSERT_NE(load(), 0u);
    auto const first = make_song(m_directory / "first.mp3", 2);
    // A local file and a stream address, so the reload has to keep both kinds of entry.
    std::vector<std::string> expected { first.string(), "http://radio.example:8000/live" };
    for (auto const& location : expected) {
        binding::SongRecord record {};
        std::snprintf(record.path, sizeof record.path, "%s", location.c_str());
        send(msg::PanelAddFile, 1, reinterpret_cast<platform::LParam>(&record));
    }
    // Makes the stream, entry 1, current before unloading.
    send(msg::PanelMarkPlaying, 1);
    // Unloading writes the list into the data folder that XDG_DATA_HOME points into the scratch
    // directory.
    m_panels.unload_all();
    EXPECT_TRUE(std::filesystem::exists(m_directory / "data" / "velmora" / "playlist.m3u8"));

    ASSERT_NE(load(), 0u);
    // Query 0 asks for the current entry and query 1 for the one before it.
    auto const* current = reinterpret_cast<binding::SongRecord const*>(send(msg::PanelSongQuery, 0));
    ASSERT_NE(current, nullptr);
    EXPECT_STREQ(current->path, "http://radio.example:8000/live") << "the current entry is kept too";
    EXPECT_EQ(current->kind, binding::SongKindStream);
    auto const* previous = reinterpret_cast<binding::SongRecord const*>(send(msg::PanelSongQuery, 1));
    ASSERT_NE(previous, nullptr);
    EXPECT_STREQ(previous->path, first.c_str());
}

} // namespace
} // namespace velmora::playlist::test
