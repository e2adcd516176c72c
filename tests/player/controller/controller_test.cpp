/*
 * Exercises PlayerController through the harness window. Each test sends commands or engine and
 * instance messages, advances the manual clock to run timers and deferred starts, and then checks
 * the notes left by the stub engine, the recording view, the lyrics, the launcher and the fake
 * play list, as well as the shared publication block. Each FakePlayList or FakePanel lives in a
 * test's scope, and the controller finds it by caption only while it exists. Tables of cases run
 * in loops that clear the recorded notes and stop playback between cases, so each case starts from
 * a stopped player.
 */
#include "controller_fixture.h"

#include <map>

namespace velmora::controller::test {
namespace {

using namespace messages;

TEST_F(ControllerTest, PlayStartsTheCurrentSongOnTheNextTickAndTheTimersKeepTheDisplaysGoing)
{
    FakePlayList list;
    list.add(song_file("one.mp3").string(), "One");
    // The volume set here shows up as the last word of the engine's Play note.
    m_settings.volume = 120;

    command(CommandPlay);
    EXPECT_EQ(engine_count("Play "), 0) << "the start waits for the command to return";
    EXPECT_TRUE(list.saw("mark 0"));
    advance(1);
    EXPECT_EQ(last_engine_call("Play "), "Play " + list.path(0) + std::string(" 120"));
    EXPECT_TRUE(m_view.saw("playing 1"));
    EXPECT_TRUE(m_view.saw("song One"));
    EXPECT_TRUE(m_view.saw("thumb hidden"));
    // The lyrics hear the start last, so their final note names the song.
    EXPECT_EQ(m_lyrics.seen.back(), "started " + list.path(0));
    EXPECT_TRUE(m_controller->play_requested());
    // The display name drops the directory and the extension: a path ending in one.mp3 gives
    // "one".
    EXPECT_STREQ(m_controller->current_song().display_name, "one");

    // Playing at 61.5 s of 200 s in one channel; the bitrate and kHz in the next expectation come
    // from the stub, not from this call.
    m_engine.set(engine_codes::StatePlaying, 61'500, 200'000, 1);
    advance(100);
    EXPECT_TRUE(m_view.saw("position 61500/200000 128kbps 44kHz"));
    EXPECT_TRUE(m_view.saw("channels 1"));
    // The lyrics are fed the engine's position on each tick.
    EXPECT_EQ(m_lyrics.ticks.back(), 61'500);
    auto const& block = m_publication.memory();
    EXPECT_EQ(block.position(), 61'500);
    EXPECT_EQ(block.total_time(), 200'000);
    EXPECT_EQ(block.play_state(), engine_codes::StatePlaying);
    // 7 is the line count the recording lyrics always report.
    EXPECT_EQ(block.line_count(), 7);

    // The channel indicator is redrawn only when the count changes.
    advance(300);
    // Further ticks read one channel again, so the count stays at its first 1.
    EXPECT_EQ(m_view.count("channels"), 1);
    // A stopped engine feeds the lyrics with 0.
    m_engine.set(engine_codes::StateStopped, 61'500, 200'000, 1);
    advance(100);
    EXPECT_EQ(m_lyrics.ticks.back(), 0);
}

TEST_F(ControllerTest, PlayWithAnEmptyListOpensFilesAndPauseTogglesThroughTheEngineState)
{
    FakePlayList list;
    command(CommandPlay);
    advance(1);
    EXPECT_TRUE(list.saw("command 6001")) << "an empty list asks for files";
    EXPECT_EQ(engine_count("Play "), 0);

    // Adding a song to the same list lets the next Play start it.
    list.add(song_file("one.mp3").string());
    start_playing();
    command(CommandPause);
    EXPECT_EQ(m_view.seen.back(), "playing 0");
    command(CommandPlay); // paused: play resumes
    EXPECT_EQ(m_view.seen.back(), "playing 1");
    // Both the pause and the resume go through the engine's Pause, while Play was called only for
    // the first start.
    EXPECT_EQ(engine_count("Pause"), 2);
    EXPECT_EQ(engine_count("Play "), 1);

    m_engine.set(engine_codes::StateStopped, 0, 0);
    command(CommandPause);
    EXPECT_EQ(engine_count("Pause"), 2) << "nothing to pause";
}

TEST_F(ControllerTest, StopEndsPlaybackTimersAndTellsThePlayListTheLyricState)
{
    FakePlayList list;
    list.add(song_file("one.mp3").string());
    start_playing();
    // Makes the lyrics report this path as their open song before the stop.
    m_lyrics.open_song = list.path(0);

    command(CommandStop);
    EXPECT_EQ(last_engine_call("Stop"), "Stop");
    EXPECT_TRUE(m_view.saw("stopped"));
    EXPECT_EQ(m_publication.memory().play_state(), engine_codes::StateStopped);
    EXPECT_TRUE(list.saw("status 0 " + list.path(0)));
    auto const positions = m_view.count("position");
    advance(1000);
    EXPECT_EQ(m_view.count("position"), positions) << "the position timer stopped";
}

TEST_F(ControllerTest, NextAndPreviousPlayOnlyOncePlayingWasAskedFor)
{
    FakePlayList list;
    for (auto name : { "a.mp3", "b.mp3", "c.mp3" })
        list.add(song_file(name).string());

    // Without a play request, Next only moves the list to entry 1 and reports it to the play list.
    command(CommandNext);
    advance(1);
    EXPECT_EQ(engine_count("Play "), 0);
    EXPECT_TRUE(list.saw("status 1 " + list.path(1))) << "selected, not played";

    start_playing();
    // start_playing plays the list's current entry, which Next left at 1.
    EXPECT_EQ(last_engine_call("Play "), "Play " + list.path(1) + std::string(" 0"));
    command(CommandNext);
    advance(1);
    EXPECT_EQ(last_engine_call("Play "), "Play " + list.path(2) + std::string(" 0"));
    // The leave note is third from the end, because two more lyric notes follow it when the next
    // song starts.
    EXPECT_EQ(m_lyrics.seen[m_lyrics.seen.size() - 3], "leave " + list.path(1) + " for " + list.path(2));
    command(CommandPrevious);
    advance(1);
    EXPECT_EQ(last_engine_call("Play "), "Play " + list.path(1) + std::string(" 0"));

    // Past the end without repeat: the list answers nothing and the player stops.
    command(CommandNext);
    advance(1);
    command(CommandNext);
    advance(1);
    // Play count: b, c, b, then c again makes 4; the last Next finds no entry past c without
    // repeat and stops.
    EXPECT_EQ(engine_count("Play "), 4);
    EXPECT_TRUE(m_view.saw("stopped"));
}

TEST_F(ControllerTest, UnplayableFilesAreSkippedUntilOneCanBePlayed)
{
    FakePlayList list;
    list.add((m_files / "missing.mp3").string());
    list.add((m_files / "missing.mp3").string()); // the same file twice is still two entries
    // Sizes around the 1,024-byte floor: 1,000 and exactly 1,024 are refused, while the 1,025
    // below plays.
    list.add(song_file("tiny.mp3", 1000).string());
    list.add(song_file("exactly.mp3", 1024).string());
    std::filesystem::create_directories(m_files / "folder.mp3");
    list.add((m_files / "folder.mp3").string());
    list.add(song_file("good.mp3", 1025).string());

    start_playing();
    // All five bad entries are passed over in one start, so only entry 5 reaches the engine.
    advance(10);
    EXPECT_EQ(engine_count("Play "), 1);
    EXPECT_EQ(last_engine_call("Play "), "Play " + list.path(5) + std::string(" 0"));
}

TEST_F(ControllerTest, ARepeatingListOfBadFilesStopsOnceEverySongWasTried)
{
    FakePlayList list;
    list.add((m_files / "gone-1.mp3").string());
    list.add(song_file("small.mp3", 10).string());
    list.add((m_files / "gone-2.mp3").string());
    // With repeat all the list wraps around, so the stop has to come from the controller noticing
    // that every entry was tried.
    command(CommandRepeatAll);

    start_playing();
    advance(50);
    EXPECT_EQ(engine_count("Play "), 0);
    EXPECT_TRUE(m_view.saw("stopped"));
    auto const marks
        = std::count_if(list.seen.begin(), list.seen.end(), [](auto const& s) { return s.starts_with("mark"); });
    EXPECT_EQ(marks, 4) << "each song once, and the first again to close the round";
}

TEST_F(ControllerTest, EngineFailuresShowTheirTextOrMoveOn)
{
    struct Case {
        char const* file;
        char const* box; // the message box shown, or none
        bool advances;
        bool stops;
    };
    // Each row names the file, the message box expected (or none), and whether the player moves on
    // to next.mp3 or stops.
    Case const cases[] = {
        { "codec.mp3", "CODEC ERROR", false, false },
        { "noinit.mp3", "Init Error Play", false, true },
        { "broken.mp3", nullptr, true, false },
    };
    std::map<std::string, std::string> const strip_texts {
        { "codec.mp3", "Cannot play codec: the content's audio coding has no decoder here" },
        { "noinit.mp3", "Cannot play noinit: Initialize has not been called" },
        { "broken.mp3", "Cannot play broken: out of memory" },
    };
    for (auto const& test_case : cases) {
        SCOPED_TRACE(test_case.file);
        m_view.seen.clear();
        m_engine.calls.clear();
        FakePlayList list;
        list.add(song_file(test_case.file).string());
        list.add(song_file("next.mp3").string());
        start_playing();
        advance(5);
        EXPECT_EQ(m_view.saw(std::string("box ") + (test_case.box ? test_case.box : "")), test_case.box != nullptr);
        EXPECT_EQ(engine_count("Play " + list.path(1)), test_case.advances ? 1 : 0);
        // A failed start shows a stopped player (and the stop after it a second time).
        EXPECT_EQ(m_view.count("stopped"), test_case.stops ? 2 : 1);
        EXPECT_TRUE(m_view.saw("info " + strip_texts.at(test_case.file))) << "the strip says why";
        EXPECT_TRUE(list.saw("failed 0 " + list.path(0))) << "the entry is marked";
        // The stop ends the case's playback, and the list is destroyed at the end of the loop
        // body, so the next case builds its own.
        command(CommandStop);
    }
}

TEST_F(ControllerTest, StreamsPlayThroughPlayUrlAndAFailedOneShowsTheStreamErrorAndMovesOn)
{
    FakePlayList list;
    // The address inside the text makes this a stream entry, and the expectations below treat it
    // as one that fails to connect.
    list.add("radio http://127.0.0.1:9/nowhere", "Station");
    list.add("HTTP://127.0.0.1:8000/live");
    start_playing();
    advance(5);
    EXPECT_EQ(engine_count("PlayUrl radio http://127.0.0.1:9/nowhere"), 1)
        << "an address anywhere in the text is a stream";
    // The error goes to the strip; the entry is marked and keeps its address.
    EXPECT_TRUE(m_view.saw("info " + std::string(stream_failure_text)));
    EXPECT_TRUE(list.saw("failed 0 radio http://127.0.0.1:9/nowhere"));
    EXPECT_FALSE(std::any_of(list.seen.begin(), list.seen.end(), [](auto const& s) {
        return s.starts_with("stream text");
    })) << "the play list's title of the entry is left alone";
    // The PlayUrl note shows the address in lower case, while the lyrics note at the end keeps the
    // entry's HTTP spelling.
    EXPECT_EQ(last_engine_call("PlayUrl"), "PlayUrl http://127.0.0.1:8000/live 0");
    // Entry 1 is now the current song, and it is of stream kind.
    EXPECT_EQ(m_controller->current_song().kind, binding::SongKindStream);

    // The engine is still connecting: the song does not count as playing yet.
    EXPECT_TRUE(m_controller->opening_stream());
    EXPECT_FALSE(m_view.saw("playing 1"));
    EXPECT_NE(m_lyrics.seen.back(), "stream HTTP://127.0.0.1:8000/live");
    // The engine's outcome arrives later, and only after it does the stream count as playing and
    // the entry get marked.
    m_engine.stream_opened(-919);
    advance(1);
    EXPECT_FALSE(m_controller->opening_stream());
    EXPECT_TRUE(m_view.saw("playing 1"));
    EXPECT_TRUE(list.saw("mark 1"));
    EXPECT_EQ(m_lyrics.seen.back(), "stream HTTP://127.0.0.1:8000/live");

    m_engine.set(engine_codes::StatePlaying, 3000, 0);
    advance(100);
    EXPECT_TRUE(m_view.saw("position 3000/0 128kbps 44kHz stream"));
}

// The shared block follows a stream as it follows a file: its play state, its elapsed time and
// a length of 0, where the previous file's length and position stood.
TEST_F(ControllerTest, AStreamPublishesItsStateElapsedTimeAndNoLength)
{
    FakePlayList list;
    list.add(song_file("one.mp3").string());
    list.add("http://127.0.0.1:8000/live");
    start_playing();
    m_engine.set(engine_codes::StatePlaying, 61'500, 200'000);
    advance(20);
    auto const& block = m_publication.memory();
    // The file's length is published first, so the rows below show it replaced by 0.
    EXPECT_EQ(block.total_time(), 200'000);

    command(CommandNext);
    advance(1);
    ASSERT_EQ(m_controller->current_song().kind, binding::SongKindStream);
    struct Row {
        int engine_state;
        int engine_position;
        int published_position;
    };
    // The last row publishes position 0 for the engine's -911 position while keeping its state.
    for (auto const row : { Row { engine_codes::StatePlaying, 4000, 4000 },
             Row { engine_codes::StateStalled, 4500, 4500 }, Row { engine_codes::StateNoChannel, -911, 0 } }) {
        SCOPED_TRACE(row.engine_state);
        m_engine.set(row.engine_state, row.engine_position, 0);
        advance(20);
        // Each row's state reaches the block exactly as the engine reports it.
        EXPECT_EQ(block.play_state(), row.engine_state);
        EXPECT_EQ(block.position(), row.published_position);
        EXPECT_EQ(block.total_time(), 0);
    }
}

// Seeking means nothing on a stream: the arrows neither seek nor end it (a stream's length of
// 0 once made the forward step skip to the next song, and stop after the last).
TEST_F(ControllerTest, SeekingAStreamIsIgnored)
{
    FakePlayList list;
    list.add("http://127.0.0.1:8000/live");
    start_playing();
    m_engine.set(engine_codes::StatePlaying, 12'000, 0);
    command(CommandSeekForward);
    command(CommandSeekBack);
    advance(5);
    EXPECT_EQ(engine_count("Seek"), 0);
    EXPECT_EQ(engine_count("Stop"), 0);
    EXPECT_FALSE(m_view.saw("stopped"));
    EXPECT_EQ(m_engine.get_current_play_state(), engine_codes::StatePlaying);
}

// A file that does not start leaves a stopped player that says why (also when it was the only
// song, and after the list ran out), the entry marked, and Play working for the next song.
TEST_F(ControllerTest, AFailedFileLeavesAStoppedPlayerSayingWhyAndPlayWorksAgain)
{
    FakePlayList list;
    list.add(song_file("good.mp3").string(), "Good");
    list.add(song_file("broken.mp3").string());
    list.add((m_files / "gone.mp3").string());
    start_playing();
    m_engine.set(engine_codes::StatePlaying, 1000, 200'000, 2);
    advance(100);
    ASSERT_TRUE(m_view.saw("channels 2"));
    // Clears the notes so the expectations below see only what the failing Next leaves.
    m_view.seen.clear();

    command(CommandNext); // broken fails, gone fails, the list runs out
    advance(5);
    EXPECT_TRUE(list.saw("failed 1 " + list.path(1)));
    EXPECT_TRUE(list.saw("failed 2 " + list.path(2)));
    ASSERT_FALSE(m_view.seen.empty());
    EXPECT_EQ(m_view.seen.back(), "info Cannot play gone: missing, unreadable or 1,024 bytes or less")
        << "the last word of the stopped player is why";
    // A stopped player shows not-playing and no channels, and the shared block says stopped.
    EXPECT_TRUE(m_view.saw("playing 0"));
    EXPECT_TRUE(m_view.saw("channels 0"));
    EXPECT_EQ(m_publication.memory().play_state(), engine_codes::StateStopped);
    EXPECT_EQ(m_controller->info_text(), "Cannot play gone: missing, unreadable or 1,024 bytes or less");
    auto const positions = m_view.count("position");
    advance(300);
    EXPECT_EQ(m_view.count("position"), positions) << "no timer runs for a song that did not start";

    // Moves the list back to entry 0 so Play starts the good file again.
    list.current = 0;
    start_playing();
    EXPECT_EQ(last_engine_call("Play "), "Play " + list.path(0) + " 0");
    EXPECT_TRUE(m_view.saw("song Good"));

    // A stop of a song that played shows no old failure.
    m_view.seen.clear();
    command(CommandStop);
    EXPECT_EQ(m_view.count("info "), 0);
    EXPECT_EQ(m_view.seen.back(), "channels 0") << "no channel mark on a stopped player";
}

// The outcome of a stream arrives later by message, numbered after its PlayUrl: a failure moves
// on, and an outcome for a stream the user has left (by another song or by Stop) changes nothing.
TEST_F(ControllerTest, OnlyTheOutcomeOfTheStreamAwaitedCounts)
{
    enum class Then { Nothing, Next, Stop };
    struct Case {
        char const* name;
        Then then; // what the user does while the first stream connects
        int outcome; // the engine's outcome for the first stream, arriving afterwards
        bool first_plays;
        bool failure_shown;
    };
    // Only the two rows where the user does nothing let the outcome act; in the others the outcome
    // belongs to a stream that was left.
    Case const cases[] = {
        { "connected", Then::Nothing, -919, true, false },
        { "refused", Then::Nothing, -940, false, true },
        { "left for the next song, then connected", Then::Next, -919, false, false },
        { "left for the next song, then refused", Then::Next, -940, false, false },
        { "stopped, then connected", Then::Stop, -919, false, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        m_view.seen.clear();
        m_lyrics.seen.clear();
        m_engine.calls.clear();
        FakePlayList list;
        list.add("http://127.0.0.1:8000/first");
        list.add("http://127.0.0.1:8000/second");
        list.add(song_file("third.mp3").string());
        start_playing();
        // The number of the first PlayUrl, which the late outcome is tagged with below.
        auto const first = m_engine.streams_begun;
        // Right after the start, the first stream is still connecting.
        ASSERT_TRUE(m_controller->opening_stream());
        if (c.then == Then::Next) {
            command(CommandNext);
            advance(1);
            EXPECT_EQ(last_engine_call("PlayUrl"), "PlayUrl http://127.0.0.1:8000/second 0")
                << "a connecting stream counts as playing: the next song starts";
        } else if (c.then == Then::Stop) {
            command(CommandStop);
            EXPECT_EQ(last_engine_call("Stop"), "Stop") << "the engine abandons the connection";
            EXPECT_FALSE(m_controller->opening_stream());
        }
        m_engine.stream_opened(c.outcome, first);
        advance(5);
        EXPECT_EQ(m_lyrics.saw_stream("http://127.0.0.1:8000/first"), c.first_plays);
        EXPECT_EQ(m_view.saw("info " + std::string(stream_failure_text)), c.failure_shown);
        // The second stream starts once, either because the user moved on or because the refused
        // first stream moved on.
        EXPECT_EQ(engine_count("PlayUrl http://127.0.0.1:8000/second"), c.then == Then::Next || c.failure_shown ? 1 : 0)
            << "a failure moves on to the next song, once";
        // After moving on, the second stream is still connecting; after a connected first stream
        // or a Stop, nothing is awaited.
        EXPECT_EQ(m_controller->opening_stream(), c.then == Then::Next || c.failure_shown);
        if (c.then == Then::Next) {
            // This outcome, sent without a number, lets the second stream play.
            m_engine.stream_opened(-919);
            advance(1);
            EXPECT_TRUE(m_lyrics.saw_stream("http://127.0.0.1:8000/second"));
        }
        command(CommandStop);
    }
}

TEST_F(ControllerTest, RepeatCommandsCycleAndTheSameOneTwiceTurnsRepeatOff)
{
    FakePlayList list;
    struct Step {
        unsigned command;
        RepeatMode mode;
    };
    // The same repeat command twice turns repeat off, a different one switches straight to its
    // mode, and Off stays Off.
    Step const steps[] = {
        { CommandRepeatAll, RepeatMode::All },
        { CommandRepeatAll, RepeatMode::Off },
        { CommandRepeatOne, RepeatMode::One },
        { CommandRepeatOne, RepeatMode::Off },
        { CommandRepeatOne, RepeatMode::One },
        { CommandRepeatAll, RepeatMode::All },
        { CommandRepeatOff, RepeatMode::Off },
        { CommandRepeatOff, RepeatMode::Off },
    };
    for (auto const& step : steps) {
        command(step.command);
        // The mode's number is what the play list and the view receive.
        int const wire = static_cast<int>(step.mode);
        EXPECT_EQ(m_settings.repeat, step.mode) << step.command;
        EXPECT_EQ(list.repeat, wire) << "the play list hears the mode's number";
        EXPECT_EQ(m_view.seen.back(), "repeat " + std::to_string(wire));
    }
    command(CommandShuffle);
    // Shuffle toggles on, then off, and the play list hears each state.
    EXPECT_TRUE(m_settings.shuffle);
    EXPECT_TRUE(list.saw("shuffle 1"));
    command(CommandShuffle);
    EXPECT_TRUE(list.saw("shuffle 0"));
}

TEST_F(ControllerTest, VolumeStaysBetweenOneAndTwoHundredFiftyFourAndMuteHoldsIt)
{
    struct Case {
        int start;
        unsigned command;
        int result;
    };
    // Steps are 10 and the range is 1 to 254: 5 - 10 clamps to 1, 11 - 10 is 1, and 250 + 10
    // clamps to 254.
    Case const cases[] = {
        { 5, CommandVolumeDown, 1 },
        { 0, CommandVolumeDown, 1 },
        { 11, CommandVolumeDown, 1 },
        { 100, CommandVolumeDown, 90 },
        { 250, CommandVolumeUp, 254 },
        { 254, CommandVolumeUp, 254 },
        { 100, CommandVolumeUp, 110 },
    };
    for (auto const& test_case : cases) {
        m_settings.volume = test_case.start;
        command(test_case.command);
        EXPECT_EQ(m_settings.volume, test_case.result) << test_case.start;
        EXPECT_EQ(last_engine_call("SetVolume"), "SetVolume " + std::to_string(test_case.result));
        // Each change also reaches the engine's SetVolume and the shared block.
        EXPECT_EQ(m_publication.memory().volume(), test_case.result);
    }

    m_settings.volume = 100;
    command(CommandMute);
    EXPECT_EQ(last_engine_call("SetVolume"), "SetVolume 0");
    EXPECT_TRUE(m_view.saw("mute 1"));
    // While muted, Volume Up raises the setting to 110 and shows it, but sends the engine nothing
    // new.
    command(CommandVolumeUp);
    EXPECT_EQ(last_engine_call("SetVolume"), "SetVolume 0") << "muted: the engine stays silent";
    EXPECT_EQ(m_view.seen.back(), "volume 110");
    command(CommandMute);
    // Unmuting sends the held 110 to the engine.
    EXPECT_EQ(last_engine_call("SetVolume"), "SetVolume 110");

    // A muted player starts songs silently.
    FakePlayList list;
    list.add(song_file("one.mp3").string());
    // Mutes again before the start, so Play is called with volume 0.
    command(CommandMute);
    start_playing();
    EXPECT_EQ(last_engine_call("Play "), "Play " + list.path(0) + " 0");
}

TEST_F(ControllerTest, SeekingMovesFiveSecondsAndWithinTheLastFiveGoesToTheNextSong)
{
    FakePlayList list;
    list.add(song_file("one.mp3").string());
    list.add(song_file("two.mp3").string());
    command(CommandSeekForward);
    EXPECT_EQ(engine_count("Seek"), 0) << "nothing plays";

    start_playing();
    m_engine.set(engine_codes::StatePlaying, 3000, 100'000);
    command(CommandSeekBack);
    // 3,000 - 5,000 would be negative, so the seek lands at 0.
    EXPECT_EQ(last_engine_call("Seek"), "Seek 0");
    EXPECT_EQ(m_lyrics.seen.back(), "seek 0");
    m_engine.set(engine_codes::StatePlaying, 50'000, 100'000);
    command(CommandSeekForward);
    EXPECT_EQ(last_engine_call("Seek"), "Seek 55000");
    m_engine.set(engine_codes::StatePlaying, 95'000, 100'000);
    command(CommandSeekForward);
    EXPECT_EQ(last_engine_call("Seek"), "Seek 100000") << "exactly at the end is still a seek";
    // 95,000 + 5,000 equals the 100,000 length and still seeks; 95,001 + 5,000 passes it, so the
    // step plays the next song instead.
    m_engine.set(engine_codes::StatePlaying, 95'001, 100'000);
    command(CommandSeekForward);
    advance(1);
    EXPECT_EQ(last_engine_call("Play "), "Play " + list.path(1) + " 0");
}

TEST_F(ControllerTest, TheSpectrumIsDrawnWhilePlayingAndClearedOnPauseAndStop)
{
    FakePlayList list;
    list.add(song_file("one.mp3").string());
    start_playing();
    m_engine.set_spectrum(0.5f);
    advance(300);
    // 300 ms at one frame per 100 ms gives three frames, each noted as "spectrum 0.500000
    // 0.500000".
    EXPECT_EQ(m_view.count("spectrum 0.5"), 3) << "a frame every 100 ms, the engine's values handed on";

    command(CommandPause);
    EXPECT_EQ(m_view.count("spectrum cleared"), 1);
    // A seek while paused starts the timer again; a paused song still shows no frame.
    command(CommandSeekForward);
    advance(300);
    EXPECT_EQ(m_view.count("spectrum 0.5"), 3);
    command(CommandPause); // resumes
    advance(100);
    // Once resumed, 100 ms adds exactly one frame.
    EXPECT_EQ(m_view.count("spectrum 0.5"), 4);

    // A window without a spectrum area costs the engine no spectrum reads.
    m_view.has_spectrum = false;
    advance(300);
    EXPECT_EQ(m_view.count("spectrum 0.5"), 4);
    m_view.has_spectrum = true;

    command(CommandStop);
    EXPECT_EQ(m_view.count("spectrum cleared"), 2);
    advance(300);
    EXPECT_EQ(m_view.count("spectrum 0.5"), 4) << "no frame after the stop";
}

TEST_F(ControllerTest, EndOfPlayRepeatsOneStopsForABusyLibraryOrMovesOn)
{
    FakePlayList list;
    list.add(song_file("one.mp3").string());
    list.add(song_file("two.mp3").string());
    int library_state = 0;
    std::vector<std::string> library_seen;
    // A library panel whose state answer the test sets, and which notes song starts and leave
    // messages.
    FakePanel library(
        binding::media_library_caption, [&](unsigned message, platform::WParam wparam, platform::LParam lparam) {
            if (message == PanelLibraryState)
                return platform::LResult { library_state };
            if (message == PanelSongStarted)
                library_seen.push_back(
                    "started " + std::to_string(wparam) + " " + reinterpret_cast<char const*>(lparam));
            if (message == PanelLeaveLibraryState)
                library_seen.push_back("leave");
            return platform::LResult { 0 };
        });
    start_playing();
    // The library hears each started song together with its path.
    EXPECT_EQ(library_seen.back(), "started 0 " + list.path(0));

    command(CommandRepeatOne);
    // finish asks the stub to end the song, and 1 ms lets the controller react.
    m_engine.finish();
    advance(1);
    EXPECT_EQ(engine_count("Play " + list.path(0)), 2) << "repeat one plays the song again";

    // A posted end-of-play with wParam 0 is ignored, so no third Play follows.
    platform::post_message(m_window, EngineEndOfPlay, 0); // any other wParam is ignored
    advance(1);
    EXPECT_EQ(engine_count("Play "), 2);

    // A library state of 2 makes the end of the song stop the player instead of moving on.
    library_state = 2;
    m_engine.finish();
    advance(1);
    EXPECT_EQ(engine_count("Play "), 2);
    EXPECT_TRUE(m_view.saw("stopped"));

    // Next while the library is busy: the user is asked; No keeps the song, Yes goes on.
    start_playing();
    // A second Repeat One turns repeat off, as the repeat test shows.
    command(CommandRepeatOne); // off again
    // With No in the box the Next keeps the current song; with Yes it plays entry 1 and the
    // library hears a leave.
    m_view.box_answer = platform::IdNo;
    command(CommandNext);
    advance(1);
    EXPECT_EQ(engine_count("Play " + list.path(1)), 0);
    EXPECT_EQ(m_view.count("box "), 1);
    m_view.box_answer = platform::IdYes;
    command(CommandNext);
    advance(1);
    EXPECT_EQ(library_seen.back(), "started 0 " + list.path(1));
    // Going on past the busy library also sends it a leave message.
    EXPECT_NE(std::find(library_seen.begin(), library_seen.end(), "leave"), library_seen.end());

    library_state = 0;
    m_engine.finish();
    advance(1);
    EXPECT_TRUE(m_view.ends_stopped()) << "the end of the list";
}

TEST_F(ControllerTest, StreamTextsAreTakenOnceAndOnlyWithTheEngineMarker)
{
    FakePlayList list;
    auto const marker = static_cast<platform::WParam>(stream_text_marker);
    auto const toggle_before = m_publication.change_toggle();
    auto send_text = [&](platform::WParam wparam, char const* text) {
        return platform::send_message(m_window, EngineStreamText, wparam, reinterpret_cast<platform::LParam>(text));
    };
    list.add("http://127.0.0.1:8000/live");
    start_playing();
    // A new text with the marker answers 100 and is taken; the same text again also answers 100,
    // but is shown and passed on only once.
    EXPECT_EQ(send_text(marker, "Artist - Song(Test FM)"), 100);
    EXPECT_EQ(send_text(marker, "Artist - Song(Test FM)"), 100);
    // An empty text, or any text without the marker, answers 255 and changes nothing.
    EXPECT_EQ(send_text(marker, ""), 255);
    EXPECT_EQ(send_text(0, "Other"), 255);
    EXPECT_EQ(m_view.count("info "), 1);
    EXPECT_EQ(std::count(list.seen.begin(), list.seen.end(), "stream text Artist - Song(Test FM)"), 1);
    // The block's change toggle flips once: from -1 it becomes 0, otherwise 0 and 1 swap.
    EXPECT_EQ(m_publication.change_toggle(), toggle_before == -1 ? 0 : 1 - toggle_before);
    EXPECT_EQ(m_publication.memory().title(), "Artist - Song(Test FM)");
    // The accepted text becomes both the block's title and the controller's stream title.
    EXPECT_EQ(m_controller->stream_title(), "Artist - Song(Test FM)");

    // A text still on its way when the stream stopped stays off the stopped player, and the
    // play list's entry drops the last one announced.
    command(CommandStop);
    EXPECT_EQ(send_text(marker, "Late - Song(Test FM)"), 255);
    EXPECT_EQ(m_view.count("info "), 1);
    // The play list gets one empty stream text, which clears the title it was given.
    EXPECT_EQ(std::count(list.seen.begin(), list.seen.end(), "stream text "), 1);
    // After the stop, the controller holds no stream title.
    EXPECT_EQ(m_controller->stream_title(), "");
}

TEST_F(ControllerTest, AFileFromOutsideGoesToThePlayListAsARecord)
{
    FakePlayList list;
    // File execute mode 1 sends handed-over files to the play list as add messages with wParam 1.
    m_settings.file_execute_mode = 1;
    auto hand_over = [&](std::string const& path) {
        platform::send_message(m_window, InstanceOpenFile, reinterpret_cast<platform::WParam>(path.c_str()));
    };
    hand_over("/music/Artist - Song.OGG");
    // For an address, the display name is the last path piece without its query: "live" here.
    hand_over("mms://radio.example.org/stream/live?x=1");
    hand_over("https://radio.example.org/aac");
    // A path of over 300 characters does not fit the record and gets no add note.
    hand_over("/music/" + std::string(300, 'a') + ".mp3");
    hand_over("/music/take.aif"); // WAV, as the play list calls it
    hand_over("C:\\Music\\Track01.CDA");
    // Kinds by ending: mp3 0, ogg 1, aif 2, streams 6 and CDA 8, matched without regard to case.
    EXPECT_EQ(list.seen,
        (std::vector<std::string> { "add 1 /music/Artist - Song.OGG 'Artist - Song' kind 1",
            "add 1 mms://radio.example.org/stream/live?x=1 'live' kind 6",
            "add 1 https://radio.example.org/aac 'aac' kind 6", "add 1 /music/take.aif 'take' kind 2",
            "add 1 C:\\Music\\Track01.CDA 'Track01' kind 8" }))
        << "a path too long for the record is refused, not cut";
}

// A second start can hand files over while the start-up is still loading the panels: they wait
// for the play list and reach it in their order once the panels are in place.
TEST_F(ControllerTest, FilesHandedOverBeforeThePlayListWaitForIt)
{
    m_settings.file_execute_mode = 1;
    auto hand_over = [&](std::string const& path) {
        platform::send_message(m_window, InstanceOpenFile, reinterpret_cast<platform::WParam>(path.c_str()));
    };
    hand_over("/music/early.mp3");
    hand_over("/music/later.ogg");
    FakePlayList list;
    EXPECT_TRUE(list.seen.empty());
    // Calling panels_loaded twice still delivers each waiting file once, in the order it came.
    m_controller->panels_loaded();
    m_controller->panels_loaded();
    EXPECT_EQ(list.seen,
        (std::vector<std::string> {
            "add 1 /music/early.mp3 'early' kind 0", "add 1 /music/later.ogg 'later' kind 1" }));
}

TEST_F(ControllerTest, TheEqualizerPanelsValuesReachTheEngine)
{
    // Eleven values; the engine's note shows the first and the last of them, here 3 and -2.
    int values[11] = { 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, -2 };
    bool enabled = true;
    FakePanel equalizer(binding::equalizer_caption, [&](unsigned message, platform::WParam, platform::LParam) {
        return message == PanelEqualizerValues && enabled ? reinterpret_cast<platform::LResult>(values)
                                                          : platform::LResult { 0 };
    });
    // The panel says it is on as the player starts: the engine is not loaded for that.
    command(CommandEqualizerChanged);
    EXPECT_TRUE(m_controller->equalizer_enabled());
    EXPECT_EQ(engine_count("Initialize"), 0);
    EXPECT_EQ(engine_count("SetEQualizerValue"), 0);

    FakePlayList list;
    list.add(song_file("one.mp3").string());
    start_playing();
    // The song start sends the panel's values and enables the equalizer on the engine once.
    EXPECT_EQ(last_engine_call("SetEQualizerValue"), "SetEQualizerValue 3 -2")
        << "a song starts with the panel's values";
    EXPECT_EQ(engine_count("EnableEQualizer 1"), 1);

    values[0] = 7;
    command(CommandEqualizerChanged);
    // A change while playing sends the new values and enables the equalizer again.
    EXPECT_EQ(last_engine_call("SetEQualizerValue"), "SetEQualizerValue 7 -2");
    EXPECT_EQ(engine_count("EnableEQualizer 1"), 2);

    start_playing();
    EXPECT_EQ(engine_count("EnableEQualizer 1"), 2) << "already enabled on the engine";

    enabled = false;
    // Once the panel answers 0 for its values, the change command disables the equalizer on the
    // engine.
    command(CommandEqualizerChanged);
    EXPECT_EQ(last_engine_call("EnableEQualizer"), "EnableEQualizer 0");
    EXPECT_FALSE(m_controller->equalizer_enabled());
}

TEST_F(ControllerTest, FileCommandsGoToThePlayListAndPanelToggleShowsAndHides)
{
    FakePlayList list;
    // Every id from AddFiles through SaveList is sent, and the play list hears five commands, each
    // under its own list command number.
    for (unsigned file_command = CommandAddFiles; file_command <= CommandSaveList; ++file_command)
        command(file_command);
    EXPECT_EQ(list.seen,
        (std::vector<std::string> { "command 6001", "command 6002", "command 6003", "command 6004", "command 6041" }));

    auto const window = m_panels.find(binding::play_list_caption);
    command(CommandTogglePlayList);
    // Toggling shows the play list window and records that in the settings; toggling again hides
    // it.
    EXPECT_TRUE(platform::is_window_visible(window));
    EXPECT_TRUE(m_settings.playlist_shown);
    command(CommandTogglePlayList);
    EXPECT_FALSE(platform::is_window_visible(window));
    EXPECT_FALSE(m_settings.playlist_shown);
    command(CommandToggleEqualizer); // no equalizer panel: nothing
    EXPECT_FALSE(m_settings.equalizer_shown);
}

TEST_F(ControllerTest, PagesOpenOnTheirHostsAndAbsentProgramsDoNothing)
{
    // The page hosts come from these variables, and each page path is appended to its host.
    setenv("VELMORA_GUIDE_HOST", "http://guide.test", 1);
    setenv("VELMORA_PORTAL_HOST", "http://portal.test", 1);
    command(CommandUserGuide);
    command(CommandBugBoard);
    command(CommandCompanyPage);
    command(CommandMiniHome); // no home program in the test directory
    command(CommandAbout); // no about-box module
    command(CommandSkinMaker); // no skin maker registered
    command(CommandMoreSkins); // without the home program, its skins page in the browser
    unsetenv("VELMORA_GUIDE_HOST");
    unsetenv("VELMORA_PORTAL_HOST");
    // Only the four pages reach the launcher; the mini home, about box and skin maker commands
    // launch nothing here.
    EXPECT_EQ(m_launcher.seen,
        (std::vector<std::string> { "page http://guide.test/p/user-guide.html",
            "page http://portal.test/bbs/list.asp?BBSName=M_BBS_BUG",
            "page http://portal.test/tavio_help/dm_company_info.htm",
            "page http://portal.test/tavio_mini_home_bbs/home/main_skin.asp" }));
}

class MissingEngineTest : public BoundEngineHarness {
protected:
    // Points the engine binding at a module path under a directory that does not exist.
    MissingEngineTest()
        : BoundEngineHarness(std::filesystem::path(::testing::TempDir()) / "no-program" / "TQSPlayer.so")
    { }
    platform::ManualClock m_clock;
};

TEST_F(MissingEngineTest, WithoutAnEngineModuleNothingPlaysAndNothingBreaks)
{
    FakePlayList list;
    list.add(song_file("one.mp3").string());
    list.add("http://127.0.0.1:8000/live");
    // Play, Next and the other commands all run against the missing engine, some of them twice.
    for (unsigned id : { CommandPlay, CommandPause, CommandNext, CommandSeekForward, CommandVolumeUp, CommandMute,
             CommandStop, CommandNext, CommandPlay })
        command(id);
    // Half a second of timers runs with no engine behind them.
    m_clock.advance(std::chrono::milliseconds(500));
    EXPECT_TRUE(m_engine.bound());
    ASSERT_NE(*m_engine.binding_address(), nullptr) << "panels find the binding, which answers for the engine";
    // Both the binding and the engine wrapper answer engine_not_loaded for the play state.
    EXPECT_EQ((*m_engine.binding_address())->get_current_play_state(), binding::engine_not_loaded);
    EXPECT_EQ(m_engine.get_current_play_state(), binding::engine_not_loaded);
    EXPECT_FALSE(m_view.saw("playing 1"));
    EXPECT_FALSE(m_controller->opening_stream()) << "no stream is awaited from an engine that is not there";
}

} // namespace
} // namespace velmora::controller::test
