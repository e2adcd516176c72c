/*
 * Drives the play-list panel's logic through a real panel window. A fake main window stands for
 * the player and a scripted view answers the user's dialogs. Each test makes ffmpeg songs in a
 * scratch directory and starts PanelLogic with a kept-list path. It then sends the messages the
 * player would and checks the answers, the list and the commands that come back to the main
 * window. Until start has run, the window procedure answers every message with 0.
 */
#include "modules/PlayList/model/columns.h"
#include "modules/PlayList/model/panel_logic.h"
#include "modules/PlayList/model/song_location.h"
#include "platform/core/clock.h"
#include "platform/core/module.h"
#include "player/binding/engine_binding.h"
#include "tests/common/scratch_directory.h"
#include "tests/modules/PlayList/audio_material.h"
#include "tests/modules/PlayList/panel_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace velmora::playlist::test {
namespace {

namespace msg = velmora::messages;
using velmora::test::ScratchDirectory;

// The user's answers to the panel's questions, and what the panel told the user.
class ScriptedView final : public PanelView {
public:
    // Each choose or ask call returns these fields unchanged, so a test sets them just before
    // sending the command that opens that dialog.
    std::vector<std::string> files;
    std::optional<std::string> folder;
    std::optional<std::string> address;
    std::optional<std::string> list_to_open;
    std::optional<std::string> list_to_save;
    // Messages the logic showed the user, in order; tests count them to see that a failure was
    // reported.
    std::vector<std::string> reports;
    int settings_seen { 0 };

    std::vector<std::string> choose_files() override { return files; }
    std::optional<std::string> choose_folder() override { return folder; }
    std::optional<std::string> ask_address() override { return address; }
    std::optional<std::string> choose_list_to_open() override { return list_to_open; }
    std::optional<std::string> choose_list_to_save() override { return list_to_save; }
    void report(std::string_view message) override { reports.emplace_back(message); }
    // Counts how often the logic passed new settings on to the view.
    void settings_changed(settings::Settings const&) override { ++settings_seen; }
    // Records the list size each time the logic asks before clearing, and answers with
    // clear_answer, which is No by default.
    bool confirm_clear(std::size_t count) override
    {
        clear_questions.push_back(count);
        return clear_answer;
    }
    bool clear_answer { false };
    std::vector<std::size_t> clear_questions;
};

class PanelLogicTest : public ::testing::Test {
protected:
    // The host block names the main window as the target of the logic's commands. The panel window
    // hands each message to the logic and answers 0 when the logic has nothing to say.
    PanelLogicTest()
    {
        m_host.main_window = m_main.handle();
        m_panel = platform::create_window({ "PanelWindow", "PlayList", 0,
            [this](platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam lparam) {
                auto const answer = m_logic ? m_logic->handle(message, wparam, lparam) : std::nullopt;
                return answer.value_or(0);
            } });
    }
    // The logic is dropped first; the procedure's null check then answers any later message with 0
    // until the window is destroyed.
    ~PanelLogicTest() override
    {
        m_logic.reset();
        platform::destroy_window(m_panel);
    }

    // An empty path selects the default kept list in the scratch directory; the tests that check
    // keeping pass their own path.
    void start(std::filesystem::path kept = {})
    {
        m_logic = std::make_unique<PanelLogic>(m_view, kept.empty() ? m_directory / "kept.m3u8" : kept);
        m_logic->start(m_panel, &m_host);
    }
    platform::LResult send(unsigned message, platform::WParam wparam = 0, platform::LParam lparam = 0)
    {
        return platform::send_message(m_panel, message, wparam, lparam);
    }
    // A song query answers with a record pointer cast to the result. As the tests use it, 0 asks
    // for the current song, 1 for the previous and 2 for the next. The settings, when given,
    // supply the repeat mode.
    binding::SongRecord const* ask(int which, settings::Settings const* settings = nullptr)
    {
        return reinterpret_cast<binding::SongRecord const*>(send(
            msg::PanelSongQuery, static_cast<platform::WParam>(which), reinterpret_cast<platform::LParam>(settings)));
    }
    // Every song is a two-second tone, which the length checks rely on.
    std::filesystem::path song(std::string const& name, Metadata const& metadata = {})
    {
        return make_song(m_directory / name, 2, metadata);
    }
    PlayList const& list() const { return m_logic->list(); }

    ScratchDirectory m_directory;
    FakeMainWindow m_main;
    binding::PanelHostBlock m_host {};
    ScriptedView m_view;
    platform::WindowHandle m_panel { 0 };
    std::unique_ptr<PanelLogic> m_logic;
};

// Song queries answer records with tags read from the file, skip entries that cannot play, and
// apply the repeat mode from the settings passed in.
TEST_F(PanelLogicTest, SongQueriesAnswerRecordsThatStayPutWithTheModesApplied)
{
    start();
    EXPECT_EQ(ask(0), nullptr) << "an empty list has no song";
    auto const first = song("first.mp3", { { "title", "First" }, { "artist", "Singer" } });
    auto const second = song("second.ogg");
    // The missing file is listed but skipped when a query moves on.
    m_logic->add_paths({ first.string(), second.string(), (m_directory / "missing.mp3").string() });

    auto const* current = ask(0);
    ASSERT_NE(current, nullptr);
    EXPECT_STREQ(current->path, first.c_str());
    EXPECT_STREQ(current->title, "First");
    EXPECT_STREQ(current->artist, "Singer");
    EXPECT_EQ(current->length_seconds, 2) << "the length is read for the player's lyric search";
    EXPECT_EQ(current->play_list_index, 0);

    auto const* next = ask(2);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->title, "second") << "the file name when the tags have no title";
    EXPECT_EQ(next->kind, binding::SongKindOgg);
    // From the second entry, next passes over the missing third one; with repeat off, nothing
    // follows.
    EXPECT_EQ(ask(2), nullptr) << "the missing file is passed over and the list ends";

    settings::Settings settings;
    settings.repeat = msg::RepeatMode::All;
    // With repeat All, next from the last playable entry wraps to the first.
    auto const* wrapped = ask(2, &settings);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_STREQ(wrapped->path, first.c_str());
    // The first answer's pointer still reads the first song after later queries, so each answer
    // keeps its own record.
    EXPECT_STREQ(current->path, first.c_str()) << "an answered record is not overwritten by the next answers";
    EXPECT_EQ(ask(1, &settings)->play_list_index, 1) << "previous wraps to the last playable entry";
    // Query 7 is unknown and answers the current entry, which the previous query moved to index 1.
    EXPECT_EQ(ask(7)->play_list_index, 1) << "an unknown query is taken as current";
}

// PanelAddFile carries a song record in the LParam and an add-only flag in the WParam. 1 only adds
// it, while 0 adds it and asks the player to play. A path already listed is played where it
// stands, not added twice. A null or empty record answers 0.
TEST_F(PanelLogicTest, FilesOpenedFromOutsideAreAddedAndPlayedAsTheModeSays)
{
    auto const first = song("first.mp3");
    auto const second = song("second.mp3");
    start();
    // Builds the record the player sends for a file opened from outside, with play_list_index -1
    // since it does not come from the list.
    auto record_of = [](std::filesystem::path const& path) {
        binding::SongRecord record {};
        std::snprintf(record.path, sizeof record.path, "%s", path.c_str());
        std::snprintf(record.title, sizeof record.title, "%s", path.stem().c_str());
        record.play_list_index = -1;
        return record;
    };
    // The player asks for the current song when told to play.
    std::vector<std::string> played;
    // Runs when the main window receives PanelAskPlay and queries the panel back, so played holds
    // what the player would start.
    m_main.on_command([&](unsigned number) {
        if (number == msg::PanelAskPlay)
            played.push_back(ask(0)->path);
    });

    auto const add_only = record_of(first);
    EXPECT_EQ(send(msg::PanelAddFile, 1, reinterpret_cast<platform::LParam>(&add_only)), 1);
    EXPECT_TRUE(played.empty());
    auto const add_and_play = record_of(second);
    EXPECT_EQ(send(msg::PanelAddFile, 0, reinterpret_cast<platform::LParam>(&add_and_play)), 1);
    EXPECT_EQ(played, (std::vector<std::string> { second.string() }));
    EXPECT_EQ(send(msg::PanelAddFile, 0, reinterpret_cast<platform::LParam>(&add_only)), 1);
    EXPECT_EQ(played.back(), first.string()) << "a file already listed is played where it stands";
    EXPECT_EQ(list().size(), 2u);
    // Only the two play requests reached the main window; the add-only call sent nothing.
    EXPECT_EQ(m_main.received(), (std::vector<Received> { command(msg::PanelAskPlay), command(msg::PanelAskPlay) }));

    EXPECT_EQ(send(msg::PanelAddFile, 0, 0), 0);
    binding::SongRecord const empty {};
    EXPECT_EQ(send(msg::PanelAddFile, 0, reinterpret_cast<platform::LParam>(&empty)), 0);
}

TEST_F(PanelLogicTest, MarksLyricStatusStreamTitlesAndModes)
{
    auto const plain = song("plain.mp3");
    auto const with_lyrics = song("lyrics.ogg", { { "LYRICS", "[00:01.00]la" } });
    start();
    m_logic->add_paths({ plain.string(), with_lyrics.string(), "http://radio.example/live" });

    // PanelMarkPlaying sets both the playing and the current entry to the index. -1 clears playing
    // and answers 0.
    EXPECT_EQ(send(msg::PanelMarkPlaying, 2), 1);
    EXPECT_EQ(list().playing(), 2u);
    EXPECT_EQ(list().current(), 2u);
    // Stream text is taken only with stream_text_marker in the WParam and non-null text. Another
    // WParam or null text answers 0 and leaves the title, while an empty string clears it.
    EXPECT_EQ(send(msg::EngineStreamText, static_cast<platform::WParam>(msg::stream_text_marker),
                  reinterpret_cast<platform::LParam>("Artist - Song")),
        1);
    EXPECT_EQ(list()[2].stream_title, "Artist - Song");
    EXPECT_EQ(send(msg::EngineStreamText, 5, reinterpret_cast<platform::LParam>("other")), 0);
    EXPECT_EQ(send(msg::EngineStreamText, static_cast<platform::WParam>(msg::stream_text_marker), 0), 0);
    EXPECT_EQ(list()[2].stream_title, "Artist - Song");
    EXPECT_EQ(send(msg::EngineStreamText, static_cast<platform::WParam>(msg::stream_text_marker),
                  reinterpret_cast<platform::LParam>("")),
        1)
        << "the stream stopped";
    EXPECT_EQ(list()[2].stream_title, "");
    EXPECT_EQ(send(msg::PanelMarkPlaying, static_cast<platform::WParam>(-1)), 0);
    EXPECT_EQ(list().playing(), std::nullopt);

    // 3060 names the entry by index, or by path when the index is stale.
    EXPECT_EQ(send(msg::PanelLyricStatus, 1, reinterpret_cast<platform::LParam>(with_lyrics.c_str())), 1);
    EXPECT_EQ(list()[1].lyrics, LyricStatus::Present);
    // Index 40 is past the list, so the path finds entry 0. The status follows the file: the file
    // with a LYRICS tag became Present and the plain one None.
    EXPECT_EQ(send(msg::PanelLyricStatus, 40, reinterpret_cast<platform::LParam>(plain.c_str())), 1);
    EXPECT_EQ(list()[0].lyrics, LyricStatus::None);
    EXPECT_EQ(send(msg::PanelLyricStatus, 40, reinterpret_cast<platform::LParam>("/nowhere.mp3")), 0);
    // PanelLyricsWritten names the entry by path alone and marks it Present; a null path answers
    // 0.
    EXPECT_EQ(send(msg::PanelLyricsWritten, 0, reinterpret_cast<platform::LParam>(plain.c_str())), 1);
    EXPECT_EQ(list()[0].lyrics, LyricStatus::Present);
    EXPECT_EQ(send(msg::PanelLyricsWritten, 0, 0), 0);

    EXPECT_EQ(send(msg::PanelRepeatMode, 1), 1);
    EXPECT_EQ(m_logic->modes().repeat, msg::RepeatMode::All);
    // The unknown repeat value 9 is taken as Off but still answered with 1.
    EXPECT_EQ(send(msg::PanelRepeatMode, 9), 1);
    EXPECT_EQ(m_logic->modes().repeat, msg::RepeatMode::Off);
    EXPECT_EQ(send(msg::PanelShuffle, 1), 1);
    EXPECT_TRUE(m_logic->modes().shuffle);
    EXPECT_EQ(send(msg::PanelPlayListMode, 1), 1);
    EXPECT_EQ(m_logic->title_mode(), TitleMode::FileNames);
    // PanelPlayListModeChanged takes 0 as Tags and 1 as FileNames.
    EXPECT_EQ(send(msg::PanelPlayListModeChanged, 0), 1); // the preferences' change of it
    EXPECT_EQ(m_logic->title_mode(), TitleMode::Tags);
    EXPECT_EQ(send(msg::PanelPlayListModeChanged, 1), 1);
    EXPECT_EQ(m_logic->title_mode(), TitleMode::FileNames);

    // Settings sent with PanelSettingsChanged replace the shuffle, repeat and title modes at once.
    // The logic keeps the pointer itself, not a copy, and tells the view. shuffle_mode 1 gives
    // EqualChance.
    settings::Settings settings;
    settings.shuffle = false;
    settings.shuffle_mode = 1;
    settings.repeat = msg::RepeatMode::All;
    settings.playlist_mode = 0;
    EXPECT_EQ(send(msg::PanelSettingsChanged, 0, reinterpret_cast<platform::LParam>(&settings)), 1);
    EXPECT_EQ(m_logic->settings(), &settings);
    EXPECT_EQ(m_view.settings_seen, 1);
    EXPECT_FALSE(m_logic->modes().shuffle);
    EXPECT_EQ(m_logic->modes().variant, ShuffleVariant::EqualChance);
    EXPECT_EQ(m_logic->title_mode(), TitleMode::Tags);
    EXPECT_EQ(send(msg::PanelStartUp), 1);
    EXPECT_EQ(send(msg::PanelHttpLibrary, 0, 1234), 1);
}

// A song the player could not start: the entry is marked and no longer playing, and keeps its
// address as its title (a stream's last announced title goes); starting it again clears the mark.
TEST_F(PanelLogicTest, ASongThePlayerCouldNotStartIsMarkedAndKeepsItsAddress)
{
    auto const plain = song("plain.mp3");
    start();
    std::string const address = "http://radio.example/live";
    m_logic->add_paths({ plain.string(), address });
    EXPECT_EQ(send(msg::PanelMarkPlaying, 1), 1);
    send(msg::EngineStreamText, static_cast<platform::WParam>(msg::stream_text_marker),
        reinterpret_cast<platform::LParam>("Artist - Song"));

    // The failure message names the entry by index and path. Here the title column is checked
    // against display_name_of(address), although the stream had announced a title.
    EXPECT_EQ(send(msg::PanelSongFailed, 1, reinterpret_cast<platform::LParam>(address.c_str())), 1);
    EXPECT_TRUE(list()[1].failed);
    EXPECT_FALSE(list()[0].failed);
    EXPECT_EQ(list().playing(), std::nullopt);
    EXPECT_EQ(cell_text(list()[1], 1, ColumnTitle, TitleMode::Tags), display_name_of(address));
    // A stale index: the path names the entry.
    EXPECT_EQ(send(msg::PanelSongFailed, 7, reinterpret_cast<platform::LParam>(plain.c_str())), 1);
    EXPECT_TRUE(list()[0].failed);
    // An unknown path with a stale index, or no path at all, answers 0 and marks nothing.
    EXPECT_EQ(send(msg::PanelSongFailed, 7, reinterpret_cast<platform::LParam>("/nowhere.mp3")), 0);
    EXPECT_EQ(send(msg::PanelSongFailed, 7, 0), 0);

    // Marking the failed entry as playing again clears its failed flag.
    EXPECT_EQ(send(msg::PanelMarkPlaying, 1), 1);
    EXPECT_FALSE(list()[1].failed);
}

TEST_F(PanelLogicTest, FileCommandsAddFilesFoldersAddressesAndOpenAndSaveLists)
{
    start();
    auto const loose = song("loose.mp3");
    // The text file among the chosen files is left out, so only the song is listed.
    velmora::test::write_bytes(m_directory / "notes.txt", "not a song");
    std::filesystem::create_directories(m_directory / "album" / "disc 2");
    song("album/02 b.wav");
    song("album/01 a.ogg");
    song("album/disc 2/01 c.mp3");
    velmora::test::write_bytes(m_directory / "album" / "cover.bmp", "BM");

    m_view.files = { loose.string(), (m_directory / "notes.txt").string() };
    m_main.forget();
    send(msg::Command, msg::PanelAddFiles);
    EXPECT_EQ(list().size(), 1u);
    // Counts play requests among everything the main window received since forget.
    auto const asked_to_play = [&] {
        return std::ranges::count_if(
            m_main.received(), [](auto const& received) { return received.wparam == msg::PanelAskPlay; });
    };
    // The player's OPEN plays the file it opened, unless "filexecutemode" says to add only.
    EXPECT_EQ(asked_to_play(), 1);
    ASSERT_NE(ask(0), nullptr);
    EXPECT_EQ(std::string(ask(0)->path), loose.string());
    // With file_execute_mode set to AddOnly in the settings, files chosen through the command are
    // added without a play request.
    settings::Settings add_only;
    add_only.file_execute_mode = static_cast<int>(FileExecuteMode::AddOnly);
    send(msg::PanelSettingsChanged, 0, reinterpret_cast<platform::LParam>(&add_only));
    m_view.files = { song("kept.mp3").string() };
    send(msg::Command, msg::PanelAddFiles);
    EXPECT_EQ(asked_to_play(), 1) << "added only";
    // Removes kept.mp3 again so the index checks below start from one entry.
    m_logic->list().remove(1);
    add_only.file_execute_mode = static_cast<int>(FileExecuteMode::AddAndPlay);

    m_view.folder = (m_directory / "album").string();
    // The folder's songs, including those in its subfolder, are added sorted by path, and the
    // bitmap is skipped.
    send(msg::Command, msg::PanelAddFolder);
    ASSERT_EQ(list().size(), 4u);
    EXPECT_EQ(display_name_of(list()[1].location), "01 a");
    EXPECT_EQ(display_name_of(list()[2].location), "02 b");
    EXPECT_EQ(display_name_of(list()[3].location), "01 c");

    // Surrounding spaces are trimmed. The bare host name that follows is refused with one report,
    // and nothing is added.
    m_view.address = "  http://radio.example:8000/live  ";
    send(msg::Command, msg::PanelAddAddress);
    EXPECT_EQ(list()[4].location, "http://radio.example:8000/live");
    m_view.address = "radio.example";
    send(msg::Command, msg::PanelAddAddress);
    EXPECT_EQ(list().size(), 5u);
    ASSERT_EQ(m_view.reports.size(), 1u);
    EXPECT_NE(m_view.reports[0].find("no stream address"), std::string::npos);

    // A name with no extension is saved with .m3u8 added. The .pls save is read back later by the
    // open command.
    m_view.list_to_save = (m_directory / "saved").string();
    send(msg::Command, msg::PanelSaveList);
    ASSERT_TRUE(std::filesystem::exists(m_directory / "saved.m3u8"));
    m_view.list_to_save = (m_directory / "saved.pls").string();
    send(msg::Command, msg::PanelSaveList);

    // Clearing cannot be undone: the user is asked first, and No keeps the list.
    m_logic->clear();
    // The first clear asks with the count 5, and the default No keeps every entry.
    EXPECT_EQ(m_view.clear_questions, (std::vector<std::size_t> { 5 }));
    EXPECT_EQ(list().size(), 5u);
    m_view.clear_answer = true;
    m_logic->clear();
    EXPECT_EQ(list().size(), 0u);
    m_logic->clear();
    EXPECT_EQ(m_view.clear_questions.size(), 2u) << "an empty list is cleared without a question";
    // Reading the .pls back restores all five entries in order, including the address.
    m_view.list_to_open = (m_directory / "saved.pls").string();
    send(msg::Command, msg::PanelOpenList);
    ASSERT_EQ(list().size(), 5u);
    EXPECT_EQ(list()[0].location, loose.string());
    EXPECT_EQ(list()[4].location, "http://radio.example:8000/live");

    // Ten bytes of binary data form a broken list; opening it reports a second time and leaves the
    // list unchanged.
    velmora::test::write_bytes(m_directory / "broken.m3u", std::string("\0\x01\x02garbage", 10));
    m_view.list_to_open = (m_directory / "broken.m3u").string();
    send(msg::Command, msg::PanelOpenList);
    EXPECT_EQ(list().size(), 5u) << "a broken list leaves the list as it was";
    EXPECT_EQ(m_view.reports.size(), 2u);

    // Dropped play-list files are read; other files are left out.
    EXPECT_EQ(
        m_logic->add_paths({ (m_directory / "saved.m3u8").string(), (m_directory / "notes.txt").string() }, 0), 5u);
    // add_paths returned 5 for the saved list's entries and nothing for the text file, so the list
    // doubles to ten.
    EXPECT_EQ(list().size(), 10u);
}

// Ending the session saves the kept list, and the exit message saves it again and posts
// PanelExitComplete. A new logic reads the list back with the playing entry as current.
TEST_F(PanelLogicTest, ExitAndSessionEndKeepTheListAndTheMainWindowHearsWhenWeAreDone)
{
    // The data/velmora folders do not exist yet, so saving must create them.
    auto const kept = m_directory / "data" / "velmora" / "playlist.m3u8";
    start(kept);
    m_logic->add_paths({ song("a.mp3").string(), song("b.mp3").string() });
    send(msg::PanelMarkPlaying, 1);

    EXPECT_EQ(send(msg::PanelQueryEndSession), 1);
    ASSERT_TRUE(std::filesystem::exists(kept));
    // Removed so that the exit step's own save can be seen.
    std::filesystem::remove(kept);

    EXPECT_EQ(send(msg::PanelPlayerExiting), 1);
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_TRUE(m_main.received().empty()) << "the answer is posted, after the exit step returns";
    // The posted PanelExitComplete arrives only when the queue is drained, with WParam 0.
    pump_waiting();
    EXPECT_EQ(m_main.received(), (std::vector<Received> { { msg::PanelExitComplete, 0 } }));

    m_logic.reset();
    start(kept);
    ASSERT_EQ(list().size(), 2u);
    // Entry 1 was marked playing before exit and is current after reloading.
    EXPECT_EQ(list().current(), 1u);
}

// A kept list that cannot be read is moved aside to .unreadable with its bytes intact, and the
// panel starts empty. A change is saved only once save_delay has passed on the clock.
TEST_F(PanelLogicTest, TheListIsWrittenSoonAfterAChangeAndABrokenKeptListIsSetAside)
{
    platform::ManualClock clock;
    auto const kept = m_directory / "playlist.m3u8";
    // Ten binary bytes make a kept list that cannot be read.
    velmora::test::write_bytes(kept,
        std::string("\x7f"
                    "ELF\x02\x01\x01\0\0\0",
            10));
    start(kept);
    EXPECT_TRUE(list().empty());
    EXPECT_EQ(velmora::test::read_bytes(m_directory / "playlist.m3u8.unreadable").size(), 10u);

    m_logic->add_paths({ "http://radio.example/one" });
    // One millisecond short of save_delay nothing is written; the last millisecond brings the
    // save.
    clock.advance(PanelLogic::save_delay - std::chrono::milliseconds(1));
    EXPECT_FALSE(std::filesystem::exists(kept));
    EXPECT_FALSE(std::filesystem::exists(kept));
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(std::filesystem::exists(kept));
    EXPECT_NE(velmora::test::read_bytes(kept).find("http://radio.example/one"), std::string::npos);
}

// When the unreadable list cannot be moved aside because a folder already holds that name,
// save_now refuses. The file keeps its bytes even after the logic is destroyed.
TEST_F(PanelLogicTest, AKeptListThatCanBeNeitherReadNorMovedIsNeverWrittenOver)
{
    auto const kept = m_directory / "playlist.m3u8";
    // Eighteen bytes: a header and a path followed by three zero bytes, which make the list
    // unreadable here.
    std::string const precious = std::string("#EXTM3U\n/a.mp3\n\0\0\0", 18);
    velmora::test::write_bytes(kept, precious);
    // Something else already stands where the file would be moved aside.
    std::filesystem::create_directories(m_directory / "playlist.m3u8.unreadable" / "inside");
    start(kept);
    EXPECT_TRUE(list().empty());
    m_logic->add_paths({ "http://radio.example/one" });
    EXPECT_FALSE(m_logic->save_now());
    m_logic.reset();
    EXPECT_EQ(velmora::test::read_bytes(kept), precious);
}

// A pending song from the host block that the kept list already holds is made current, not added
// again. Its play request waits for PanelStartUp and is sent only once.
TEST_F(PanelLogicTest, TheSongOnTheCommandLineIsListedOnceAndPlaysWhenStartUpEnds)
{
    auto const pending = song("pending.mp3");
    {
        start();
        m_logic->add_paths({ song("other.mp3").string(), pending.string() });
        // Destroying this first logic leaves other.mp3 and pending.mp3 in the kept list that the
        // next start reads.
        m_logic.reset();
    }
    // The host block holds only a pointer, so pending must stay alive while the logic reads it.
    m_host.pending_song_path = pending.c_str();
    start();
    EXPECT_EQ(list().size(), 2u) << "a song already listed is not listed twice";
    EXPECT_EQ(list().current(), 1u);
    EXPECT_TRUE(m_main.received().empty());
    EXPECT_EQ(send(msg::PanelStartUp), 1);
    EXPECT_EQ(m_main.received(), (std::vector<Received> { command(msg::PanelAskPlay) }));
    send(msg::PanelStartUp);
    EXPECT_EQ(m_main.received().size(), 1u) << "only once";
}

// search_lyrics hands the entry's song record to the main window only for a listed file. A stream
// entry and an index past the end hand over nothing.
TEST_F(PanelLogicTest, AnEntrysLyricSearchHandsThePlayerItsSongRecord)
{
    start();
    auto const file = song("a.mp3", { { "title", "Title" }, { "artist", "Artist" } });
    m_logic->add_paths({ file.string() });
    ASSERT_TRUE(m_logic->add_address("http://radio.example/stream"));
    m_logic->search_lyrics(0);
    m_logic->search_lyrics(1); // a stream has no file to write lyrics into
    m_logic->search_lyrics(7); // no such entry
    ASSERT_EQ(m_main.lyric_searches().size(), 1u);
    auto const& record = m_main.lyric_searches().front();
    EXPECT_STREQ(record.path, file.c_str());
    EXPECT_EQ(record.play_list_index, 0);
}

TEST_F(PanelLogicTest, PlayingAnEntryWhilePausedStopsThePausedSongFirst)
{
    // Points VELMORA_PROGRAM_DIR at the test engine's folder before the engine path is looked up;
    // the variable is unset at the end.
    setenv("VELMORA_PROGRAM_DIR", PLAYLIST_TEST_ENGINE_DIR, 1);
    binding::EngineBinding engine;
    ASSERT_TRUE(engine.load(binding::EngineBinding::module_path(binding::EngineBinding::system_name)));
    // Loads the same module a second time to reach its TestEngineSetState function, which sets the
    // state the binding reports.
    auto control = platform::Module::load(binding::EngineBinding::module_path(binding::EngineBinding::system_name));
    ASSERT_TRUE(control);
    auto* set_state = control->function<void(int)>("TestEngineSetState");
    ASSERT_NE(set_state, nullptr);
    binding::EngineBinding* engine_pointer = &engine;
    // The host block holds the address of a pointer to the binding, and the logic reaches the
    // engine through it.
    m_host.engine_binding_address = &engine_pointer;
    start();
    m_logic->add_paths({ song("a.mp3").string(), song("b.mp3").string() });

    // With state 2, play only asks the player to play the entry.
    set_state(2);
    m_logic->play(0);
    EXPECT_EQ(m_main.received(), (std::vector<Received> { command(msg::PanelAskPlay) }));
    m_main.forget();
    // With state 3, play first asks the player to stop, then to play, and makes entry 1 current.
    set_state(3);
    m_logic->play(1);
    EXPECT_EQ(m_main.received(), (std::vector<Received> { command(msg::PanelAskStop), command(msg::PanelAskPlay) }));
    EXPECT_EQ(list().current(), 1u);
    unsetenv("VELMORA_PROGRAM_DIR");
}

// Tags are read away from the pumping thread. pump_until dispatches the posted results until every
// entry has tags_read, after which each title and the two-second length must be in place.
TEST_F(PanelLogicTest, TagsAreReadInTheBackground)
{
    start();
    std::vector<std::string> paths;
    for (int index = 0; index < 5; ++index)
        paths.push_back(
            song("song" + std::to_string(index) + ".mp3", { { "title", "Title " + std::to_string(index) } }).string());
    m_logic->add_paths(paths);
    pump_until(
        [&] { return std::ranges::all_of(list().entries(), [](auto const& entry) { return entry.tags_read; }); });
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(list()[static_cast<std::size_t>(index)].title, "Title " + std::to_string(index));
        EXPECT_EQ(list()[static_cast<std::size_t>(index)].length_seconds, 2);
    }
}

} // namespace
} // namespace velmora::playlist::test
