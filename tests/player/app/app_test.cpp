#include "app_fixture.h"
#include "platform/gui/window_ops.h"
#include "player/app/second_instance.h"

#include <QWidget>
#include <array>
#include <future>

namespace velmora::app::test {
namespace {

using namespace messages;

TEST_F(AppTest, StartUpShapesTheWindowLoadsThePanelsOnePerTickAndExitWaitsTenSecondsAfter)
{
    start(std::nullopt, false);
    auto const& window = m_frame->window();
    ASSERT_TRUE(window.has_skin());
    auto const* face = window.controls().find("MAIN")->image(0);
    auto const rect = platform::window_rect(main());
    EXPECT_EQ(rect.width(), face->img_width);
    EXPECT_EQ(rect.height(), face->img_height);
    EXPECT_TRUE(platform::is_window_visible(main()));
    EXPECT_EQ(platform::window_class(main()), "Velmora");
    EXPECT_EQ(platform::window_caption(main()), "Player");
    EXPECT_EQ(platform::find_window("MainWndCls", nullptr), m_frame->owner_window());

    // One step per timer tick: a panel each in the first three, in order, then the last step.
    EXPECT_EQ(m_frame->start_up().step(), 0);
    for (int turn = 0; turn < 10 && m_frame->start_up().step() < 4; ++turn) {
        advance(1);
        EXPECT_EQ(
            m_frame->panels().windows().size(), static_cast<std::size_t>(std::min(m_frame->start_up().step(), 3)));
    }
    EXPECT_EQ(m_frame->start_up().step(), 4);
    std::vector<std::string> captions;
    for (auto window : m_frame->panels().windows())
        captions.push_back(platform::window_caption(window));
    EXPECT_EQ(captions, (std::vector<std::string> { "PlayList", "Equalizer", "MediaLibrary" }));
    std::string const log = play_list_log();
    EXPECT_EQ(
        log.find("initialize " + std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + APP_TEST_PROGRAM),
        0u)
        << log;
    EXPECT_NE(log.find("start-up\nhttp\nsettings\n"), std::string::npos) << log;
    EXPECT_EQ(m_boxes, std::vector<std::string> { common::LanguageTable().text(TextHttpLibraryMissing) })
        << "the test program has no HTTP library";

    // Exit waits until ten seconds after the last step, and is then carried out by itself: the
    // player leaves the screen at once.
    command(CommandExit);
    EXPECT_FALSE(platform::is_window_visible(main())) << "hidden at once";
    EXPECT_TRUE(m_frame->exit_pending());
    advance(9'000);
    command(CommandExit);
    EXPECT_TRUE(platform::is_window(main()));
    EXPECT_FALSE(m_frame->exiting());
    advance(1'000);
    EXPECT_TRUE(m_frame->exiting()) << "the waiting exit is carried out, not forgotten";
    EXPECT_FALSE(m_frame->exit_pending());
    advance(1); // the play list confirms with 4026
    EXPECT_FALSE(platform::is_window(main()));
    EXPECT_NE(play_list_log().find("exiting"), std::string::npos);
    platform::Message quit;
    EXPECT_TRUE(!platform::peek_message(quit) || quit.message == Quit);
    auto const info = saved_info();
    EXPECT_EQ(info.read_int("MAIN_POS", "xpos", -1), rect.left);
    EXPECT_EQ(info.read_int("MAIN_POS", "width", -1), rect.width());
}

TEST_F(AppTest, ClicksOnTheSkinsControlsDriveThePlayer)
{
    start();
    auto const first = song("first.wav");
    add_song(first.string());
    add_song(song("second.wav").string());
    auto const& settings = m_frame->settings();

    click("PLAY");
    advance(1);
    EXPECT_EQ(engine_count("Play " + first.string()), 1);
    EXPECT_TRUE(control("PLAY").is_hidden()) << "PAUSE stands in PLAY's place";
    // The desktop shows the song on the main window's task-bar entry; the caption a second
    // instance looks for stays.
    EXPECT_TRUE(platform::native_widget(main())->windowTitle().startsWith("first"))
        << platform::native_widget(main())->windowTitle().toStdString();
    EXPECT_EQ(platform::window_caption(main()), "Player");
    click("PAUSE");
    EXPECT_EQ(engine_count("Pause"), 1);
    click("PLAY");
    EXPECT_EQ(engine_count("Pause"), 2) << "play resumes a paused song";

    for (auto expected : { RepeatMode::All, RepeatMode::One, RepeatMode::Off }) {
        click("REPEAT");
        EXPECT_EQ(settings.repeat, expected);
    }
    click("SHUFFLE");
    EXPECT_TRUE(settings.shuffle);
    click("VOL_MUTE");
    EXPECT_TRUE(settings.mute);
    click("VOL_MUTE");

    // The volume slider's right end gives 254, not 255.
    auto const volume = control("VOL_BACK").rect();
    click_at(volume.right - 1, (volume.top + volume.bottom) / 2);
    EXPECT_EQ(settings.volume, 254);
    EXPECT_EQ(engine_calls().back(), "SetVolume 254");

    // The position tick sets the seek slider up with a cell per second; the first cell seeks to 1 s.
    set_engine(2, 61'500, 200'000);
    advance(100);
    EXPECT_EQ(m_frame->window().seek_slider().cell_count(), 200);
    EXPECT_EQ(m_frame->window().shown_seconds(), 139) << "remaining time by default";
    auto const cell = m_frame->window().seek_slider().cell_rect(0);
    click_at(cell.left, (cell.top + cell.bottom) / 2);
    EXPECT_EQ(engine_count("Seek 1000"), 1);

    // A click on the time display switches to the elapsed time.
    click("TIME_BIG");
    EXPECT_TRUE(settings.time_display);
    EXPECT_EQ(m_frame->window().shown_seconds(), 61);

    click("NEXT");
    advance(1);
    EXPECT_EQ(engine_count("Play " + song("second.wav").string()), 1);
    click("STOP");
    EXPECT_EQ(engine_calls().back(), "Stop");
    EXPECT_FALSE(control("PLAY").is_hidden());
    EXPECT_EQ(platform::window_caption(m_frame->owner_window()), "Velmora");
    EXPECT_EQ(platform::native_widget(main())->windowTitle(), "Velmora");
}

// The digit displays show what their digits can hold: a stream has no length to count down
// from, a position past the reported length is no negative time, a long song stops at 99:59,
// a WAV file's 1,411 kbps at 999 and 192 kHz at 99; an engine error shows 0.
TEST_F(AppTest, TheDigitDisplaysShowOnlyWhatTheirDigitsCanHold)
{
    start();
    add_song(song("long.wav").string());
    add_song("http://radio.example/live");
    command(CommandPlay);
    advance(1);
    ASSERT_FALSE(m_frame->settings().time_display) << "remaining time by default";

    struct Case {
        int position_ms;
        int total_ms;
        int shown;
        bool remaining;
    };
    for (auto [position, total, shown, remaining] : { Case { 61'500, 200'000, 139, true },
             Case { 9'000, 8'000, 0, true }, Case { 30'000, 9'000'000, 5'999, true } }) {
        set_engine(2, position, total);
        advance(100);
        EXPECT_EQ(m_frame->window().shown_seconds(), shown) << position << "/" << total;
        EXPECT_EQ(m_frame->window().shows_remaining(), remaining) << position << "/" << total;
    }
    click("TIME_BIG");
    EXPECT_EQ(m_frame->window().shown_seconds(), 30) << "elapsed";
    click("TIME_BIG");

    // Three digits hold no rate of 1,000 kbps or more: they show none rather than 999.
    for (auto [bitrate, sample_rate, shown_bitrate, shown_khz] :
        { std::array { 1411, 44'100, -1, 44 }, std::array { 999, 48'000, 999, 48 },
            std::array { 4608, 192'000, -1, 99 }, std::array { -925, -911, 0, 0 } }) {
        set_rates(bitrate, sample_rate);
        advance(100);
        EXPECT_EQ(m_frame->window().shown_bitrate(), shown_bitrate) << bitrate;
        EXPECT_EQ(m_frame->window().shown_sample_rate(), shown_khz) << sample_rate;
    }
    set_rates(128, 44'100);

    command(CommandNext);
    advance(1);
    ASSERT_EQ(engine_count("PlayUrl http://radio.example/live"), 1);
    EXPECT_EQ(m_frame->window().desktop_title(), "live") << "the address's name until the station names its song";
    std::string const now_playing = "Artist - Song(Test FM)";
    platform::send_message(main(), EngineStreamText, static_cast<platform::WParam>(stream_text_marker),
        reinterpret_cast<platform::LParam>(now_playing.c_str()));
    EXPECT_EQ(m_frame->window().desktop_title(), now_playing) << "the station's current song, no trailing dash";
    set_engine(2, 125'000, 0);
    advance(100);
    EXPECT_EQ(m_frame->window().shown_seconds(), 125) << "a stream counts up";
    EXPECT_FALSE(m_frame->window().shows_remaining());
    click("TIME_BIG");
    click("TIME_BIG");
    EXPECT_EQ(m_frame->window().shown_seconds(), 125) << "both settings show a stream's elapsed time";
}

TEST_F(AppTest, ASongsOwnLyricsFollowPlaybackAndAChangedSyncIsWrittenBack)
{
    start();
    auto const path = song("sung.wav", 20);
    std::ofstream(std::filesystem::path(path).replace_extension(".lrc"))
        << "[00:01.00]First line\n[00:03.00]Second line\n[00:06.00]Third line\n";
    add_song(path.string());
    add_song(song("after.wav").string());

    command(CommandPlay);
    advance(1);
    auto const& block = m_frame->publication().memory();
    EXPECT_EQ(block.lyric_kind(), publication::LineTimedFrame);
    EXPECT_EQ(block.line_count(), 3);
    EXPECT_EQ(block.artist(), "Test Artist");

    // A line becomes current 0.3 s before its time; the strip shows it until 0.5 s before the next.
    set_engine(2, 700, 20'000);
    advance(100);
    EXPECT_EQ(m_frame->window().strip().text(), "First line");
    EXPECT_TRUE(m_frame->window().strip().is_timed());
    set_engine(2, 2'750, 20'000);
    advance(100);
    EXPECT_EQ(m_frame->window().strip().text(), "Second line");

    // The arrow key seeks back (through the keyboard module) and the line goes back with it.
    set_engine(2, 5'900, 20'000);
    platform::send_message(main(), KeyDown, platform::VkLeft);
    advance(0);
    EXPECT_EQ(engine_calls().back(), "Seek 900");
    advance(100);
    EXPECT_EQ(m_frame->window().strip().text(), "First line");

    // Nudged 200 ms and left: the file's lyrics are written back 0.2 s earlier.
    command(CommandSyncPlus);
    command(CommandNext);
    advance(1);
    auto reader = platform::Module::load(std::filesystem::path(APP_TEST_PROGRAM) / "QXD.so");
    ASSERT_TRUE(reader);
    auto* record = reader->function<TQSDataCls*(char const*, int)>("GetTQSDataCls")(path.c_str(), 0);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(std::string(record->text).find("[00:00:80]First line"), std::string::npos) << record->text;
}

// A nudge of the last song played is not lost when the player ends instead of changing songs.
TEST_F(AppTest, AChangedSyncIsWrittenBackWhenThePlayerEnds)
{
    start();
    auto const path = song("last.wav", 20);
    std::ofstream(std::filesystem::path(path).replace_extension(".lrc")) << "[00:01.00]Only line\n";
    add_song(path.string());
    command(CommandPlay);
    advance(1);
    command(CommandSyncMinus);
    command(CommandSyncMinus);
    command(CommandStop);
    advance(10'000);
    command(CommandExit);
    advance(1);
    ASSERT_FALSE(platform::is_window(main()));

    auto reader = platform::Module::load(std::filesystem::path(APP_TEST_PROGRAM) / "QXD.so");
    ASSERT_TRUE(reader);
    auto* record = reader->function<TQSDataCls*(char const*, int)>("GetTQSDataCls")(path.c_str(), 0);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(std::string(record->text).find("[00:01:40]Only line"), std::string::npos) << record->text;
}

TEST_F(AppTest, ASecondStartHandsItsFileOverAndRestoresAHiddenPlayer)
{
    start();
    auto const path = song("outside.wav");
    auto second = std::async(std::launch::async, [&] { return run_second_instance({ path.string() }); });
    while (second.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        advance(1);
    EXPECT_EQ(second.get(), 0);
    EXPECT_NE(play_list_log().find("add 0 " + path.string()), std::string::npos) << play_list_log();

    command(CommandTrayToggle);
    EXPECT_FALSE(platform::is_window_visible(main()));
    EXPECT_TRUE(m_frame->settings().hidden);
    auto restore = std::async(std::launch::async, [] { return run_second_instance({}); });
    while (restore.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        advance(1);
    EXPECT_EQ(restore.get(), 0);
    EXPECT_TRUE(platform::is_window_visible(main()));
    EXPECT_FALSE(m_frame->settings().hidden);

    // A minimised player comes back too.
    ASSERT_FALSE(m_frame->settings().tray_on_minimize);
    command(CommandMinimize);
    auto* widget = platform::native_widget(main());
    ASSERT_TRUE(widget->isMinimized());
    auto raise = std::async(std::launch::async, [] { return run_second_instance({}); });
    while (raise.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        advance(1);
    EXPECT_EQ(raise.get(), 0);
    EXPECT_FALSE(widget->isMinimized());
    EXPECT_TRUE(platform::is_window_visible(main()));
}

TEST_F(AppTest, TheSessionsEndSavesEverythingAndEndsBeforeTheTenSeconds)
{
    start();
    m_frame->settings().volume = 77;
    EXPECT_EQ(platform::send_message(main(), QueryEndSession), 1);
    EXPECT_NE(play_list_log().find("end session"), std::string::npos);
    EXPECT_EQ(saved_info().read_int("MAIN", "volume", -1), 77);
    platform::send_message(main(), EndSession, 1);
    EXPECT_FALSE(platform::is_window(main()));
}

// A panel's file dialog is open when the session ends: the player closes it and ends, instead of
// leaving the dialog behind without a player.
TEST_F(AppTest, TheSessionsEndClosesADialogAPanelHasOpen)
{
    start();
    QDialog dialog;
    bool closed_by_test = false;
    QTimer::singleShot(0, [&] {
        platform::post_message(main(), QueryEndSession);
        platform::post_message(main(), EndSession, 1);
    });
    // Bound to the dialog: a timer left over when the player closed it never fires in a later test.
    QTimer::singleShot(3000, &dialog, [&] {
        closed_by_test = dialog.isVisible();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_FALSE(closed_by_test) << "the player left the dialog open";
    advance(100);
    EXPECT_FALSE(platform::is_window(main()));
}

TEST_F(AppTest, ASkinThatCannotBeOpenedIsReportedAndThePlayerKeepsWorking)
{
    start(std::nullopt, true, APP_TEST_PROGRAM_WITHOUT_SKINS);
    EXPECT_FALSE(m_frame->window().has_skin());
    ASSERT_FALSE(m_boxes.empty());
    EXPECT_EQ(m_boxes.front().rfind(common::LanguageTable().text(227), 0), 0u) << m_boxes.front();
    EXPECT_EQ(m_frame->start_up().step(), 4) << "the start-up goes on";

    add_song(song("still.wav").string());
    command(CommandPlay);
    advance(1);
    EXPECT_EQ(engine_count("Play "), 1) << "and the player plays";
    advance(10'000);
    command(CommandExit);
    advance(1);
    EXPECT_FALSE(platform::is_window(main()));
}

TEST_F(AppTest, ACorruptInfoIniGivesTheDefaults)
{
    std::string junk = std::string("[MAIN\0]\nvolume=", 15)
        + "\xff\xfe"
          "999999999999999999\n[MAIN]\nvolume=-7\nrepeat=banana\n";
    junk += std::string(70'000, '[');
    junk.push_back('\0');
    junk += "\n[MAIN_POS]\nxpos=99999999\nypos=-99999999\n";
    std::ofstream(m_directory / "config" / "Info.ini", std::ios::binary) << junk;
    start();
    EXPECT_TRUE(m_frame->window().has_skin());
    EXPECT_GE(m_frame->settings().volume, 0);
    EXPECT_LE(m_frame->settings().volume, 254);
    // A saved position off the screen gives way to the first start's place.
    auto const rect = platform::window_rect(main());
    auto const screen = platform::screen_size();
    EXPECT_EQ(rect.left, screen.width / 2 - rect.width());
    EXPECT_EQ(rect.top, screen.height / 4 - rect.height() / 2);
}

TEST(SecondInstanceCommandLine, NamesAFileAsTheRunningPlayerMustSeeIt)
{
    auto const cwd = std::filesystem::current_path();
    EXPECT_EQ(command_line_file({ "song.mp3" }), (cwd / "song.mp3").string());
    EXPECT_EQ(command_line_file({ "/music/../music/a b.ogg" }), "/music/a b.ogg");
    EXPECT_EQ(command_line_file({ "http://radio.example.org/live" }), "http://radio.example.org/live");
    EXPECT_EQ(command_line_file({ "--verbose", "x.wav" }), (cwd / "x.wav").string());
    EXPECT_EQ(command_line_file({ "Update", "Complete" }), std::nullopt);
    EXPECT_EQ(command_line_file({}), std::nullopt);
}

} // namespace
} // namespace velmora::app::test
