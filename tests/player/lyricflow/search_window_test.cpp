// The lyric search window in a real X window (label gui): the player's frame with the stub
// engine, `lyricsd` on loopback. The window fills from the service, asks which artist when
// several match, and a lyric chosen for a song that is not playing goes into that song's file.

#include "player/controller/song_record.h"
#include "player/lyrics/lyric_tag_records.h"
#include "tests/lyricsd/lyricsd_process.h"
#include "tests/player/app/app_fixture.h"
#include "tests/support/modal_answer.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <cstdlib>

namespace velmora::app::test {
namespace {

using namespace messages;
using namespace std::chrono_literals;
using searchwindow::ArtistChoiceDialog;
using searchwindow::LyricSearchWindow;

// Fixture for a real X window: SetUp builds a lyric catalogue, imports it into a database, starts
// `lyricsd` on it, and assembles a program directory whose Service.ini names that service before
// starting the frame with it. TearDown only has to stop `lyricsd`; the frame is left to AppTest.
class SearchWindowTest : public AppTest {
protected:
    void SetUp() override
    {
        // Checked before anything is created, so a skipped run leaves no catalogue and no running
        // service behind.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "a real-window test needs a display (run it under xvfb-run)";
        auto const catalogue = m_directory / "catalogue";
        std::filesystem::create_directories(catalogue);
        // The two line-timed files share the artist prefix "Del" (Delta, Delmar), which is what
        // later makes the line-timed search for "Del" ask which artist. The single .tqs file is
        // the only word-timed lyric, so a word-timed search for Delta finds just "Wave".
        std::ofstream(catalogue / "Delta - Fourth.lrc") << "[00:01.00]Delta first line\n[00:02.00]Delta second line\n";
        std::ofstream(catalogue / "Delmar - Fifth.lrc") << "[00:01.00]Delmar only line\n";
        std::ofstream(catalogue / "Delta - Wave.tqs") << "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:01:500]Delta waves\r\n";
        std::string const import = std::string(VELMORA_DIST_DIR "/lyricsd import --db '")
            + (m_directory / "catalogue.db").string() + "' '" + catalogue.string() + "' > /dev/null";
        // ASSERT returns from SetUp on failure, so a failed import never gets as far as starting
        // the service or the frame.
        ASSERT_EQ(std::system(import.c_str()), 0);
        m_lyricsd = std::make_unique<velmora::test::LyricsdProcess>(
            VELMORA_DIST_DIR "/lyricsd", m_directory / "catalogue.db");
        // An empty address means `lyricsd` did not come up, and every search afterwards would
        // fail.
        ASSERT_FALSE(m_lyricsd->address().empty());

        auto const program = m_directory / "program";
        std::filesystem::create_directories(program);
        for (auto const& entry : std::filesystem::directory_iterator(APP_TEST_PROGRAM))
            std::filesystem::create_symlink(entry.path(), program / entry.path().filename());
        // These two libraries are linked in from the dist directory on top of APP_TEST_PROGRAM's
        // entries; create_symlink throws if either name already exists there.
        for (char const* library : { "TQSCom.so", "tonesig.so" })
            std::filesystem::create_symlink(std::filesystem::path(VELMORA_DIST_DIR) / library, program / library);
        std::ofstream(program / "Service.ini") << "[Hosts]\nservice=" << m_lyricsd->address() << "\nstatistics=off\n";
        start(std::nullopt, true, program);
    }
    // Destroying the process object stops `lyricsd` after each test.
    void TearDown() override { m_lyricsd.reset(); }

    // Each turn advances the fixture's clock by one step, runs pending Qt events, then sleeps 2
    // ms. The limit is measured in wall-clock time, so a reply that never arrives ends in false
    // and a failed ASSERT, not a hang.
    bool pump_until(std::function<bool()> const& done, std::chrono::milliseconds limit = 10s)
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            advance(1);
            QApplication::processEvents();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    // Throws instead of returning null, so a missing window fails the test with an exception
    // rather than a null dereference.
    LyricSearchWindow& window()
    {
        auto* found = m_frame->search_window();
        if (!found)
            throw std::runtime_error("no search window");
        return *found;
    }
    int rows() { return window().results()->topLevelItemCount(); }
    // Column 1 of a result row holds the title; column 2 holds the artist, as read further down.
    std::string row_title(int row) { return window().results()->topLevelItem(row)->text(1).toStdString(); }
    // Only clicks Search; results and message boxes arrive later through events, so each caller
    // follows this with pump_until.
    void search(char const* artist, char const* title, bool line_timed)
    {
        window().artist_box()->setEditText(QString::fromUtf8(artist));
        window().title_box()->setEditText(QString::fromUtf8(title));
        (line_timed ? window().line_timed_choice() : window().word_timed_choice())->setChecked(true);
        window().search_button()->click();
    }
    // Reads the lyric mode straight from the file through QXD.so, so the check does not depend on
    // the player's own state; gives -1 when the module does not load.
    int file_lyric_mode(std::filesystem::path const& path)
    {
        auto reader = platform::Module::load(std::filesystem::path(VELMORA_DIST_DIR) / "QXD.so");
        return reader ? reader->function<int(char const*)>("GetTQSLyricsMode")(path.c_str()) : -1;
    }

    std::unique_ptr<velmora::test::LyricsdProcess> m_lyricsd;
};

TEST_F(SearchWindowTest, FillsFromTheServiceAndWritesTheChosenLyricIntoASongThatIsNotPlaying)
{
    auto const playing = song("playing.wav", 2);
    auto const other = song("other.wav", 2);
    add_song(playing.string());
    add_song(other.string());
    command(CommandPlay);
    advance(1);

    // F3 opens the window for the playing song.
    platform::send_message(main(), KeyDown, platform::VkF1 + 2);
    ASSERT_NE(m_frame->search_window(), nullptr);
    EXPECT_TRUE(window().isVisible());
    EXPECT_STREQ(window().song().path, playing.c_str());
    EXPECT_EQ(window().artist_box()->currentText().toStdString(), "Test Artist") << "the song's own artist";

    // The play list opens it for another entry.
    auto record = controller::song_record_for(other.string());
    // Index 1 is the second song added, the one that is not playing. The record travels by address
    // in the message's LParam.
    record.play_list_index = 1;
    platform::send_message(main(), PanelOpenLyricSearch, 0, reinterpret_cast<platform::LParam>(&record));
    EXPECT_STREQ(window().song().path, other.c_str());

    // An empty artist is not searched.
    search("", "", true);
    // m_boxes collects the texts of the message boxes shown, in order.
    ASSERT_TRUE(pump_until([&] { return !m_boxes.empty(); }));
    EXPECT_EQ(m_boxes.back(), "Type the name of an artist.");

    // Word-timed: one artist, straight to its titles, with their lengths.
    search("delta", "", false);
    ASSERT_TRUE(pump_until([&] { return rows() == 1; }));
    EXPECT_EQ(row_title(0), "Wave");

    // Line-timed, two artists match: the user picks one.
    velmora::test::ModalAnswer<ArtistChoiceDialog> pick_delta([](ArtistChoiceDialog& dialog) {
        auto const found = dialog.list()->findItems("Delta", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(dialog.list()->count(), 2);
        dialog.list()->setCurrentItem(found.front());
        dialog.accept();
    });
    search("Del", "", true);
    // Both conditions must hold: the single row and the dialog having been answered.
    ASSERT_TRUE(pump_until([&] { return rows() == 1 && pick_delta.answered(); }));
    EXPECT_EQ(row_title(0), "Fourth");
    EXPECT_EQ(window().results()->topLevelItem(0)->text(2).toStdString(), "Delta") << "the chosen artist";

    // Opening the song writes its lyric into the other song's file at once.
    window().results()->setCurrentItem(window().results()->topLevelItem(0));
    window().open_button()->click();
    // The write is polled because it finishes asynchronously; the playing file is then checked to
    // still have no lyric.
    ASSERT_TRUE(pump_until([&] { return file_lyric_mode(other) == TQSLyricsLineTimed; }));
    EXPECT_EQ(file_lyric_mode(playing), TQSLyricsNone);
    EXPECT_EQ(m_frame->lyrics().document().lines().size(), 0u) << "the playing song's lyrics are untouched";
    EXPECT_NE(play_list_log().find("status 1"), std::string::npos);

    // Nothing matching: the user hears so.
    std::size_t const boxes = m_boxes.size();
    search("Nobody at all", "", true);
    ASSERT_TRUE(pump_until([&] { return m_boxes.size() > boxes; }));
    EXPECT_EQ(m_boxes.back(), "Not Matched..");
    window().close();
}

} // namespace
} // namespace velmora::app::test
