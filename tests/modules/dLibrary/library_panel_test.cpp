// The media library's window in this process, offscreen with the default skin: scanning a
// folder with its progress bar, search as you type, playing and enqueueing through the play
// list, the lyric list following the player's current line and seeking by a click, the editor's
// marks and the answers manual marking asks for, and every message of the panel contract.

#include "common/messages.h"
#include "modules/dLibrary/library_window.h"
#include "modules/lyrictag/lyric_storage.h"
#include "player/binding/engine_binding.h"
#include "tests/modules/PlayList/audio_material.h"
#include "tests/modules/panel/panel_module_fixture.h"
#include "tests/support/modal_answer.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>

namespace velmora::library::test {
namespace {

namespace msg = velmora::messages;
using velmora::panel::test::PanelModuleFixture;
using velmora::playlist::test::make_song;

// A window that keeps every message of the panel protocol sent to it.
class RecordingWindow {
public:
    RecordingWindow(char const* class_name, char const* caption)
    {
        // Every message is answered with 1. PanelAddFile is recorded as its wParam and the song's
        // path, but only when lParam is set. PanelLibraryLineChosen is recorded as its line. For
        // Command, the low 16 bits of wParam are kept and passed to on_command along with lParam
        // read as a path.
        m_window = platform::create_window({ class_name, caption, 0,
            [this](platform::WindowHandle, unsigned message, platform::WParam wparam,
                platform::LParam lparam) -> platform::LResult {
                if (message == msg::PanelAddFile && lparam)
                    added.emplace_back(wparam, reinterpret_cast<binding::SongRecord const*>(lparam)->path);
                if (message == msg::PanelLibraryLineChosen)
                    chosen_lines.push_back(static_cast<int>(wparam));
                if (message == msg::Command) {
                    commands.push_back(static_cast<unsigned>(wparam & 0xFFFF));
                    if (on_command)
                        on_command(static_cast<unsigned>(wparam & 0xFFFF), reinterpret_cast<char const*>(lparam));
                }
                return 1;
            } });
    }
    // The window is destroyed with its owner, so the callback, which captures this, cannot outlive
    // the object.
    ~RecordingWindow() { platform::destroy_window(m_window); }
    platform::WindowHandle handle() const { return m_window; }

    std::vector<std::pair<platform::WParam, std::string>> added;
    std::vector<int> chosen_lines;
    std::vector<unsigned> commands;
    std::function<void(unsigned, char const*)> on_command; // the command and its lParam as a path

private:
    platform::WindowHandle m_window { 0 };
};

class LibraryPanelTest : public PanelModuleFixture {
protected:
    LibraryPanelTest()
    {
        // Whatever the library sends the player lands in m_player.
        m_host.main_window = m_player.handle();
        std::filesystem::create_directories(m_directory / "music");
    }
    // Destroys the library window only while it still exists, since a test may already have ended
    // it.
    ~LibraryPanelTest() override
    {
        if (m_window && platform::is_window(m_window->handle()))
            platform::destroy_window(m_window->handle());
    }

    // The default skin is unpacked before the window is made at 100, 50, so the window starts out
    // skinned.
    LibraryWindow& open()
    {
        unpack_default_skin();
        m_window = LibraryWindow::create(&m_host, 100, 50);
        EXPECT_NE(m_window, nullptr);
        return *m_window;
    }
    std::vector<std::string> titles()
    {
        std::vector<std::string> found;
        for (auto const& song : m_window->logic().songs())
            found.push_back(song.title);
        return found;
    }
    // Finds the middle of a row. If the area's top-left corner lies in the header, rows begin one
    // row height lower, and rows count from first_row(). Example: row 2, first_row() 0, a header,
    // row height h gives top + h + 2h + h/2, 20 pixels in from the left.
    platform::Point row_point(panel::ListView const& view, std::size_t row)
    {
        int const header = view.in_header(view.area().left + 1, view.area().top + 1) ? view.row_height() : 0;
        return { view.area().left + 20,
            view.area().top + header + view.row_height() * static_cast<int>(row - view.first_row())
                + view.row_height() / 2 };
    }
    platform::LResult send(unsigned message, platform::WParam wparam = 0, platform::LParam lparam = 0)
    {
        return platform::send_message(m_window->handle(), message, wparam, lparam);
    }

    // Records what the library sends the player.
    RecordingWindow m_player { "Velmora", "Player" };
    // Records what the library sends the play list, such as PanelAddFile.
    RecordingWindow m_play_list { "PlayListWndCls", "PlayList" };
    LibraryWindow* m_window { nullptr };
};

TEST_F(LibraryPanelTest, ScansAFolderFindsSongsByPartsOfTheirTitlesAndPlaysThem)
{
    auto const music = m_directory / "music";
    make_song(music / "a.mp3", 1, { { "title", "Morning Light" }, { "artist", "Aria" } });
    make_song(music / "b.ogg", 1, { { "title", "Evening Rain" }, { "artist", "Aria" } });
    make_song(music / "c.mp3", 1, { { "title", "Night Drive" }, { "artist", "Bo" } });
    auto& window = open();
    EXPECT_EQ(platform::window_caption(window.handle()), "MediaLibrary");
    EXPECT_EQ(platform::window_rect(window.handle()), platform::Rect::from_size(100, 50, 560, 380));
    ASSERT_TRUE(window.logic().has_database());

    // The folder comes from the add button's dialog, answered as a user would.
    auto const skin = panel::PanelSkin::installed(panel_look);
    auto const add = skin.controls().find("MLB_ADD_FOLDER")->rect();
    {
        // Answers the dialog that the add button's click opens, choosing the music folder and
        // accepting it, before the scope ends.
        velmora::test::ModalAnswer<QFileDialog> chooser([&](QFileDialog& dialog) {
            dialog.selectFile(QString::fromStdString(music.string()));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        platform::Point const centre { (add.left + add.right) / 2, (add.top + add.bottom) / 2 };
        platform::send_message(window.handle(), msg::LeftButtonDown, platform::MouseLeftButton, at(centre));
        platform::send_message(window.handle(), msg::LeftButtonUp, 0, at(centre));
    }
    EXPECT_EQ(window.logic().folders(), (std::vector<std::string> { music.string() }));
    // The scan finishes later, so events are pumped until the three songs appear.
    ASSERT_TRUE(pump_until([&] { return window.logic().songs().size() == 3; }));
    EXPECT_EQ(titles(), (std::vector<std::string> { "Morning Light", "Evening Rain", "Night Drive" }))
        << "by artist, then file";

    // While a scan runs, the progress bar fills the bottom of the status area.
    auto const status = skin.area_of("MLB_STATUS");
    ASSERT_TRUE(status);
    // Reports three of four done. The pixel 4 pixels right of the status area's left edge and 2
    // above its bottom must then hold the skin's highlight color. Afterwards the real scan status
    // is put back.
    window.scan_progress({ .scanning = true, .done = 3, .total = 4 });
    platform::update_window(window.handle());
    QImage const face = platform::window_face(window.handle());
    QColor const bar = face.pixelColor(status->left + 4, status->bottom - 2);
    EXPECT_EQ(bar, panel::qt_color(skin.style().highlight_color)) << "three quarters done";
    window.scan_progress(window.logic().scan_status());

    // Search as you type: a part of a title, in any case.
    window.search_box()->setText("RAI");
    EXPECT_EQ(titles(), (std::vector<std::string> { "Evening Rain" }));
    window.search_box()->setText("");
    EXPECT_EQ(titles().size(), 3u);

    // A double-click plays the song through the play list; the menu's enqueue only adds.
    auto const first = row_point(window.songs(), 0);
    // The double-click sends the play list the first row's song with wParam 0.
    platform::send_message(window.handle(), msg::LeftButtonDoubleClick, 0, at(first));
    ASSERT_EQ(m_play_list.added.size(), 1u);
    EXPECT_EQ(m_play_list.added[0], (std::pair<platform::WParam, std::string> { 0, (music / "a.mp3").string() }));
    // enqueue sends rows 1 and 2 with wParam 1 and answers 2. The last of them is row 2, c.mp3.
    EXPECT_EQ(window.logic().enqueue({ 1, 2 }), 2u);
    EXPECT_EQ(m_play_list.added.back(), (std::pair<platform::WParam, std::string> { 1, (music / "c.mp3").string() }));

    // Sorting by a column's header, and again for the reverse.
    auto const header = window.songs().area();
    // A press 20 pixels in on the header sorts by that column, which puts the titles in order. A
    // second press on the same place reverses the order.
    platform::send_message(window.handle(), msg::LeftButtonDown, 0, at({ header.left + 20, header.top + 4 }));
    EXPECT_EQ(titles(), (std::vector<std::string> { "Evening Rain", "Morning Light", "Night Drive" }));
    platform::send_message(window.handle(), msg::LeftButtonDown, 0, at({ header.left + 20, header.top + 4 }));
    EXPECT_EQ(titles(), (std::vector<std::string> { "Night Drive", "Morning Light", "Evening Rain" }));

    // A file that appears in the folder while the panel runs joins the library by itself.
    make_song(music / "d.wav", 1, { { "title", "Late Rain" } });
    EXPECT_TRUE(pump_until([&] { return window.logic().songs().size() == 4; }))
        << "noticed by the folder watcher and read by a re-scan";
}

// Chooses the entry of the next popup menu whose text is given, as a user's click would.
class MenuChoice {
public:
    explicit MenuChoice(QString text)
        : m_text(std::move(text))
    {
        // Runs every 10 milliseconds, so it fires inside the popup's own loop during the
        // right-click. Once a menu is active, polling stops. The matching entry is made active and
        // chosen with Return. If no entry matches, the menu is closed and found() stays false.
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            m_poll.stop();
            for (QAction* action : menu->actions())
                if (action->text() == m_text) {
                    m_found = true;
                    menu->setActiveAction(action);
                    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QApplication::sendEvent(menu, &enter); // the menu's own way of choosing
                    return;
                }
            menu->close();
        });
        m_poll.start(10);
    }
    bool found() const { return m_found; }

private:
    QString m_text;
    QTimer m_poll;
    bool m_found { false };
};

TEST_F(LibraryPanelTest, TheSongMenuHasThePlayerTakeInOrDeleteAFilesLyricsAndTheStatusFollows)
{
    auto const music = m_directory / "music";
    auto const sung = make_song(music / "a.mp3", 1, { { "title", "Sung" } });
    // Only a.mp3 gets lyrics in its file, so the first row shows lyrics and the second does not.
    ASSERT_TRUE(lyrictag::write_lyrics(sung, "[00:00:50]one", lyrictag::TimedForm::LineTimed));
    make_song(music / "b.mp3", 1, { { "title", "Unsung" } });
    // The player does what the commands ask of the file named.
    std::vector<std::pair<unsigned, std::string>> asked;
    // Records every command with its path. For CommandDeleteLyrics it also removes the lyrics from
    // the file, so the list can show the result.
    m_player.on_command = [&](unsigned command, char const* path) {
        asked.emplace_back(command, path ? path : "");
        if (command == msg::CommandDeleteLyrics && path)
            (void)lyrictag::delete_lyrics(path, lyrictag::TimedForm::LineTimed);
    };
    auto& window = open();
    ASSERT_TRUE(window.logic().add_folder(music.string()));
    ASSERT_TRUE(pump_until([&] { return window.logic().songs().size() == 2; }));
    ASSERT_EQ(titles(), (std::vector<std::string> { "Sung", "Unsung" }));
    EXPECT_TRUE(window.logic().songs()[0].lyrics);

    struct Row {
        char const* entry;
        std::size_t song;
        unsigned command;
    };
    // The take-in entry is tried on Unsung (row 1) and the delete entry on Sung (row 0). Each must
    // ask exactly one command of the player, naming that row's file.
    for (auto const& row : { Row { "Take the lyrics beside the song into its file", 1, msg::CommandFetchLyrics },
             Row { "Delete the lyrics of the file", 0, msg::CommandDeleteLyrics } }) {
        asked.clear();
        // Made before the right-click so that its timer is already running while the menu is open.
        MenuChoice choice(row.entry);
        platform::send_message(window.handle(), msg::RightButtonUp, 0, at(row_point(window.songs(), row.song)));
        EXPECT_TRUE(choice.found()) << row.entry;
        EXPECT_EQ(asked,
            (std::vector<std::pair<unsigned, std::string>> { { row.command, window.logic().songs()[row.song].path } }))
            << row.entry;
    }
    EXPECT_FALSE(window.logic().songs()[0].lyrics) << "the list shows the file without lyrics at once";
}

TEST_F(LibraryPanelTest, TheLyricListFollowsThePlayerAndAClickSeeksToTheLine)
{
    auto& window = open();
    window.show_page(Page::Lyric);
    EXPECT_EQ(send(msg::PanelSongStarted, 0, reinterpret_cast<platform::LParam>("/music/song.mp3")), 1);
    auto list = std::make_unique<lyrics::LyricTextList>();
    list->lines = { "one", "two", "three" };
    list->document_lines = { 0, 1, 3 };
    EXPECT_EQ(send(msg::PanelLyricTextList, 0, reinterpret_cast<platform::LParam>(list.release())), 1);
    EXPECT_EQ(window.logic().lyric().size(), 3u);
    EXPECT_EQ(send(msg::PanelCurrentLine, 1), 1);
    EXPECT_EQ(window.logic().lyric().current(), 1u);
    EXPECT_EQ(send(msg::PanelCurrentLine, 3), 1);
    EXPECT_EQ(window.logic().lyric().current(), 2u);

    auto const third = row_point(window.lyric_list(), 2);
    platform::send_message(window.handle(), msg::LeftButtonDown, platform::MouseLeftButton, at(third));
    platform::send_message(window.handle(), msg::LeftButtonUp, 0, at(third));
    EXPECT_EQ(m_player.chosen_lines, (std::vector<int> { 3 })) << "the player seeks by the document's line";

    // The next song: the old lyric goes; "no lyrics" keeps it empty.
    send(msg::PanelSongStarted, 0, reinterpret_cast<platform::LParam>("/music/other.mp3"));
    // An lParam of 0 means no lyrics for the new song.
    send(msg::PanelLyricTextList, 0, 0);
    EXPECT_FALSE(window.logic().lyric().has_lyrics());
}

TEST_F(LibraryPanelTest, TheEditorMarksLinesAtThePlayTimeAndAnswersManualMarking)
{
    auto const song = make_song(m_directory / "music" / "marked.mp3", 2);
    ASSERT_TRUE(lyrictag::write_lyrics(song, "[00:01:00]one\r\n[00:02:00]two", lyrictag::TimedForm::LineTimed));
    // The engine the player made, reached through the host block as every panel reaches it.
    binding::EngineBinding engine;
    // The host block carries the address of a pointer to the binding, which is how the panel
    // reaches the engine.
    ASSERT_TRUE(engine.load(std::filesystem::path(LIBRARY_TEST_ENGINE_DIR) / "TQSPlayer.so"));
    binding::EngineBinding* engine_pointer = &engine;
    m_host.engine_binding_address = &engine_pointer;
    // The same library is loaded a second time to reach StubEngineSet, which sets the state, the
    // position, 60'000 and 2 that the panel reads back through the binding.
    auto stub = platform::Module::load(std::filesystem::path(LIBRARY_TEST_ENGINE_DIR) / "TQSPlayer.so");
    ASSERT_TRUE(stub);
    auto set_engine = [&](int state, int position) {
        stub->function<void(int, int, int, int)>("StubEngineSet")(state, position, 60'000, 2);
    };

    auto& window = open();
    send(msg::PanelSongStarted, 0, reinterpret_cast<platform::LParam>(song.c_str()));
    window.show_page(Page::Editor);
    window.load_editor();
    // The file's CRLF line ends appear as LF in the editor.
    EXPECT_EQ(window.editor()->toPlainText().toStdString(), "[00:01:00]one\n[00:02:00]two");
    EXPECT_EQ(send(msg::PanelLibraryState), 0) << "loading is no edit";

    window.editor()->setPlainText("one\ntwo\nthree");
    // Any edit makes the panel answer library_busy; with no line marked, there is no edited lyric
    // to hand over.
    EXPECT_EQ(send(msg::PanelLibraryState), library_busy) << "the player asks before it changes songs";
    EXPECT_EQ(send(msg::PanelLibraryEditedLyric), 0) << "no line marked yet";

    set_engine(2, 1250);
    // Each mark writes the engine's position in front of the cursor's line and moves the cursor
    // on: position 1250 is written as [00:01:25] and 2500 as [00:02:50].
    window.mark_editor_line(); // the cursor is on the first line
    set_engine(2, 2500);
    window.mark_editor_line();
    EXPECT_EQ(window.editor()->toPlainText().toStdString(), "[00:01:25]one\n[00:02:50]two\nthree");
    EXPECT_EQ(window.editor()->textCursor().blockNumber(), 2) << "ready for the next mark";
    EXPECT_EQ(send(msg::PanelLibraryEditedLyric), 0) << "the third line has no time yet";
    set_engine(2, 4000);
    window.mark_editor_line();

    // Once every line has a time, the lyric is answered with CRLF line ends, and handing it over
    // clears the busy state.
    auto const* text = reinterpret_cast<char const*>(send(msg::PanelLibraryEditedLyric));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "[00:01:25]one\r\n[00:02:50]two\r\n[00:04:00]three");
    auto const* path = reinterpret_cast<char const*>(send(msg::PanelLibraryEditedPath));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), song.string());
    EXPECT_EQ(send(msg::PanelLibraryState), 0) << "handed over for marking";

    // A new edit makes the panel busy again; PanelLeaveLibraryState answers 1 and clears it.
    window.editor()->insertPlainText("x");
    EXPECT_EQ(send(msg::PanelLibraryState), library_busy);
    EXPECT_EQ(send(msg::PanelLeaveLibraryState), 1);
    EXPECT_EQ(send(msg::PanelLibraryState), 0) << "the user agreed to change songs";

    // Writing the editor asks the player for manual marking with a single command.
    window.write_editor();
    EXPECT_EQ(m_player.commands, (std::vector<unsigned> { msg::CommandManualMarking }));
}

TEST_F(LibraryPanelTest, EveryMessageOfThePanelContractIsAnswered)
{
    auto& window = open();
    settings::Settings settings;
    settings.library_shown = true;
    EXPECT_FALSE(platform::is_window_visible(window.handle()));
    EXPECT_EQ(send(msg::PanelSettingsChanged, 0, reinterpret_cast<platform::LParam>(&settings)), 1);
    EXPECT_TRUE(platform::is_window_visible(window.handle()));
    skin::SkinDescription description;
    ASSERT_TRUE(description.load(m_skin_folder));
    EXPECT_EQ(send(msg::PanelSkinChanged, static_cast<platform::WParam>(skin::theme_first_predefined),
                  reinterpret_cast<platform::LParam>(&description)),
        1);
    EXPECT_EQ(send(msg::PanelQueryEndSession), 1);
    // The editor was never loaded, so there is no path to answer.
    EXPECT_EQ(send(msg::PanelLibraryEditedPath), 0) << "nothing in the editor";
    EXPECT_EQ(send(msg::PanelPlayerExiting), 1);
    velmora::playlist::test::pump_waiting();
}

} // namespace
} // namespace velmora::library::test
