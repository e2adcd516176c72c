/*
 * Builds the controller test fixtures: a harness creates a message window, routes its command,
 * timer and other messages into a PlayerController, and gives the controller recording fakes for
 * its view, lyrics, launcher and panel lookup. Engine calls reach a process-wide list through an
 * observer callback installed in the stub module, and the helpers count or find them by prefix.
 * FakePanel windows are found by the class name "FakePanel" plus their caption, which is how
 * FakePanels and the controller reach the fake play list. ControllerTest adds a manual clock, so
 * timers and deferred starts run only when a test advances it.
 */
#pragma once
// The controller on the manual clock: a plain message window stands in for the main window
// and hands the controller its commands, timers and engine messages; the stub engine module
// (TQSPlayer.so of a test program directory) keeps a play state; panels are small windows
// answering as the play list, the media library and the equalizer would; the view, the
// lyrics and the launcher record what they are asked.

#include "common/messages.h"
#include "platform/core/clock.h"
#include "platform/core/module.h"
#include "platform/gui/dialogs.h"
#include "player/controller/player_controller.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace velmora::controller::test {

// A function-local static, so the captureless observer lambda, which has to convert to a plain
// function pointer for the module, can still reach the list; it outlives each test, so the harness
// clears it.
inline std::vector<std::string>& engine_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

class StubEngine {
public:
    StubEngine()
    {
        // A failed load throws with the module's error text, so the fixture itself fails to
        // construct instead of testing without an engine.
        auto module = platform::Module::load(std::filesystem::path(CONTROLLER_TEST_PROGRAM) / "TQSPlayer.so");
        if (!module)
            throw std::runtime_error(module.error());
        m_module = std::move(*module);
        m_module.function<void(void (*)(char const*))>("StubEngineObserve")(
            [](char const* call) { engine_calls().push_back(call); });
    }
    // Removes the observer so the module makes no further calls into the list once the fixture is
    // gone.
    ~StubEngine() { m_module.function<void(void (*)(char const*))>("StubEngineObserve")(nullptr); }

    void set(int state, int position, int total, int channels = 2)
    {
        m_module.function<void(int, int, int, int)>("StubEngineSet")(state, position, total, channels);
    }
    void finish() { m_module.function<void()>("StubEngineFinish")(); }
    void set_spectrum(float level) { m_module.function<void(float)>("StubEngineSetSpectrum")(level); }

private:
    platform::Module m_module;
};

class RecordingView final : public PlayerView {
public:
    void show_playing(bool playing) override { note("playing " + std::to_string(playing)); }
    void show_song(SongRecord const& song) override { note(std::string("song ") + song.title); }
    void show_stopped() override { note("stopped"); }
    void hide_play_bar_thumb() override { note("thumb hidden"); }
    void show_position(Position const& at) override
    {
        note("position " + std::to_string(at.position_ms) + "/" + std::to_string(at.total_ms) + " "
            + std::to_string(at.bitrate) + "kbps " + std::to_string(at.sample_rate_khz) + "kHz"
            + (at.stream ? " stream" : ""));
    }
    void show_channels(int channels) override { note("channels " + std::to_string(channels)); }
    bool shows_spectrum() const override { return has_spectrum; }
    // Notes only the first and last of the 1,024 values, formatted by std::to_string, so 0.5 shows
    // as 0.500000.
    void show_spectrum(std::span<float const, 1024> values) override
    {
        note("spectrum " + std::to_string(values[0]) + " " + std::to_string(values[1023]));
    }
    void clear_spectrum() override { note("spectrum cleared"); }
    void show_repeat(messages::RepeatMode mode) override { note("repeat " + std::to_string(static_cast<int>(mode))); }
    void show_shuffle(bool on) override { note("shuffle " + std::to_string(on)); }
    void show_mute(bool on) override { note("mute " + std::to_string(on)); }
    void show_volume(int volume) override { note("volume " + std::to_string(volume)); }
    void show_info_text(std::string_view text) override { note("info " + std::string(text)); }
    int message_box(std::string_view text, std::string_view, unsigned) override
    {
        note("box " + std::string(text));
        // Returns box_answer to the controller, so a test chooses the user's reply before sending
        // the command.
        return box_answer;
    }

    void note(std::string text) { seen.push_back(std::move(text)); }
    // The last thing shown is a stopped player: the stop, then no channel mark.
    bool ends_stopped() const
    {
        // Needs at least two notes, and the last two must be exactly "stopped" followed by
        // "channels 0".
        return seen.size() >= 2 && seen[seen.size() - 2] == "stopped" && seen.back() == "channels 0";
    }
    bool saw(std::string const& text) const { return std::find(seen.begin(), seen.end(), text) != seen.end(); }
    int count(std::string const& prefix) const
    {
        // Counts by prefix: "spectrum 0.5" matches "spectrum 0.500000 0.500000".
        return static_cast<int>(
            std::count_if(seen.begin(), seen.end(), [&](auto const& s) { return s.starts_with(prefix); }));
    }

    std::vector<std::string> seen;
    int box_answer { 6 }; // IdYes
    bool has_spectrum { true };
};

class RecordingLyrics final : public SongLyrics {
public:
    void leave_song(SongRecord const& leaving, std::string_view next, bool selected) override
    {
        seen.push_back(
            std::string("leave ") + leaving.path + " for " + std::string(next) + (selected ? " selected" : ""));
    }
    void reset_displays(std::string_view next) override { seen.push_back("reset " + std::string(next)); }
    int song_started(SongRecord const& song) override
    {
        seen.push_back(std::string("started ") + song.path);
        return 0;
    }
    void stream_started(SongRecord const& song) override { seen.push_back(std::string("stream ") + song.path); }
    void tick(std::int32_t ms) override { ticks.push_back(ms); }
    void seek(std::int32_t ms) override { seen.push_back("seek " + std::to_string(ms)); }
    void playback_stopped() override { seen.push_back("stopped"); }
    bool is_song(std::string_view path) const override { return path == open_song; }
    int line_count() const override { return 7; }
    // Each call moves the offset by 200 ms, so sync_offset reports the net of all plus and minus
    // calls.
    void sync_plus() override { offset += 200; }
    void sync_minus() override { offset -= 200; }
    std::int32_t sync_offset() const override { return offset; }

    std::vector<std::string> seen;
    std::vector<std::int32_t> ticks;
    std::string open_song;
    std::int32_t offset { 0 };
};

class RecordingLauncher final : public ProgramLauncher {
public:
    bool open_page(std::string const& url) override
    {
        seen.push_back("page " + url);
        // Both methods report success every time, so the controller never sees a failed launch.
        return true;
    }
    bool run(std::string const& program, std::vector<std::string> const&) override
    {
        seen.push_back("run " + program);
        return true;
    }
    std::vector<std::string> seen;
};

// A panel window answering with a function; every message it gets is noted.
class FakePanel {
public:
    using Answer = std::function<platform::LResult(unsigned, platform::WParam, platform::LParam)>;
    FakePanel(char const* caption, Answer answer)
        : m_answer(std::move(answer))
    {
        // The handler holds this, so a FakePanel has to stay at the address it was built at for as
        // long as its window lives.
        m_window = platform::create_window({ .class_name = "FakePanel",
            .caption = caption,
            .handler = [this](platform::WindowHandle, unsigned message, platform::WParam wparam,
                           platform::LParam lparam) { return m_answer(message, wparam, lparam); } });
    }
    // Destroying the window takes it out of find_window, so a panel declared in a test's scope
    // disappears from the controller at the end of that scope.
    ~FakePanel() { platform::destroy_window(m_window); }
    platform::WindowHandle window() const { return m_window; }

private:
    Answer m_answer;
    platform::WindowHandle m_window { 0 };
};

// The play list: answers 3055 from its songs, moving its current entry, and wraps around
// only with repeat-all (6101 with 1). Notes what it hears.
class FakePlayList {
public:
    FakePlayList()
        : m_panel(
            binding::play_list_caption, [this](unsigned message, platform::WParam wparam, platform::LParam lparam) {
                return answer(message, wparam, lparam);
            })
    { }

    void add(std::string const& path, std::string const& title = {})
    {
        SongRecord record {};
        // snprintf cuts a long path or title to the record's fixed buffer and always terminates
        // it.
        std::snprintf(record.path, sizeof(record.path), "%s", path.c_str());
        std::snprintf(record.title, sizeof(record.title), "%s", (title.empty() ? path : title).c_str());
        // The index is the entry's position at the moment it is added.
        record.play_list_index = static_cast<int>(songs.size());
        songs.push_back(record);
    }
    bool saw(std::string const& text) const { return std::find(seen.begin(), seen.end(), text) != seen.end(); }
    std::string path(int index) const { return songs[static_cast<std::size_t>(index)].path; }

    std::vector<SongRecord> songs;
    int current { 0 };
    int repeat { 0 };
    std::vector<std::string> seen;

private:
    platform::LResult answer(unsigned message, platform::WParam wparam, platform::LParam lparam)
    {
        switch (message) {
        case messages::PanelSongQuery: {
            int const size = static_cast<int>(songs.size());
            // wParam 1 asks for the previous entry, 2 for the next, and anything else for the
            // current one.
            int next = current + (wparam == 1 ? -1 : wparam == 2 ? 1 : 0);
            if (next < 0 || next >= size) {
                // Without repeat 1, a step past either end answers 0 (no song) and leaves current
                // unchanged; the size check also keeps the modulo below from dividing by zero.
                if (repeat != 1 || size == 0)
                    return 0;
                // Wraps both ways: with size 3, next 3 gives 0, and next -1 gives (-1 + 3) % 3 =
                // 2.
                next = (next + size) % size;
            }
            current = next;
            // Answers the address of the entry inside songs, which stays valid only until add
            // grows the vector.
            return reinterpret_cast<platform::LResult>(&songs[static_cast<std::size_t>(current)]);
        }
        case messages::PanelMarkPlaying:
            seen.push_back("mark " + std::to_string(static_cast<int>(wparam)));
            return 0;
        case messages::PanelLyricStatus:
            // lParam is read as a C string, so the sender must pass a non-null text.
            seen.push_back(
                "status " + std::to_string(static_cast<int>(wparam)) + " " + reinterpret_cast<char const*>(lparam));
            return 0;
        case messages::PanelSongFailed:
            seen.push_back(
                "failed " + std::to_string(static_cast<int>(wparam)) + " " + reinterpret_cast<char const*>(lparam));
            return 0;
        case messages::PanelRepeatMode:
            // Keeps the mode the controller last sent, and the wrap-around above follows it.
            repeat = static_cast<int>(wparam);
            seen.push_back("repeat " + std::to_string(repeat));
            return 0;
        case messages::PanelShuffle:
            seen.push_back("shuffle " + std::to_string(wparam));
            return 0;
        case messages::PanelAddFile: {
            auto const* record = reinterpret_cast<SongRecord const*>(lparam);
            seen.push_back("add " + std::to_string(wparam) + " " + record->path + " '" + record->display_name
                + "' kind " + std::to_string(record->kind));
            return 0;
        }
        case messages::EngineStreamText:
            seen.push_back(std::string("stream text ") + reinterpret_cast<char const*>(lparam));
            return 0;
        case messages::Command:
            seen.push_back("command " + std::to_string(wparam));
            return 0;
        default:
            return 0;
        }
    }

    FakePanel m_panel;
};

// The panels the controller finds by caption, among the fake panel windows that exist.
class FakePanels final : public PanelPort {
public:
    platform::LResult send(
        std::string_view caption, unsigned message, platform::WParam wparam, platform::LParam lparam) override
    {
        auto const window = find(caption);
        // With no window of that caption the answer is 0, the same as from a panel that ignored
        // the message.
        return window ? platform::send_message(window, message, wparam, lparam) : 0;
    }
    platform::WindowHandle find(std::string_view caption) const override
    {
        // The lookup names the class FakePanel as well as the caption, so a window of another
        // class with the same caption is not picked up.
        return platform::find_window("FakePanel", std::string(caption).c_str());
    }
};

// The controller with its fakes, on whatever clock runs.
class ControllerHarness : public ::testing::Test {
protected:
    ControllerHarness()
    {
        // Set before the controller is built, with overwrite on, so the controller finds its
        // modules in the test program directory.
        setenv("VELMORA_PROGRAM_DIR", CONTROLLER_TEST_PROGRAM, 1);
        engine_calls().clear();
        m_window = platform::create_window({ .class_name = "Velmora",
            .caption = "Player",
            .handler = [this](platform::WindowHandle, unsigned message, platform::WParam wparam,
                           platform::LParam lparam) { return route(message, wparam, lparam); } });
        // The process id keeps the shared block's name apart from other test processes running at
        // the same time.
        m_publication.create("Velmora Controller Test " + std::to_string(getpid()));
        m_controller = std::make_unique<PlayerController>(ControllerParts { .window = m_window,
            .settings = &m_settings,
            .texts = &m_texts,
            .publication = &m_publication,
            .view = &m_view,
            .panels = &m_panels,
            .lyrics = &m_lyrics,
            .launcher = &m_launcher });
    }
    ~ControllerHarness() override
    {
        // The controller goes first, so messages arriving while the window is destroyed meet the
        // null check in route and answer 0.
        m_controller.reset();
        platform::destroy_window(m_window);
        unsetenv("VELMORA_PROGRAM_DIR");
    }

    platform::LResult route(unsigned message, platform::WParam wparam, platform::LParam lparam)
    {
        if (!m_controller)
            return 0;
        // A handled command or timer answers 0, and an unhandled one answers -1.
        if (message == messages::Command)
            return m_controller->handle_command(static_cast<unsigned>(wparam)) ? 0 : -1;
        if (message == messages::Timer)
            return m_controller->handle_timer(static_cast<unsigned>(wparam)) ? 0 : -1;
        platform::LResult result = 0;
        // Any other message fills result through the reference, and it stays 0 when the controller
        // leaves it alone.
        m_controller->handle_message(message, wparam, lparam, result);
        return result;
    }

    // Tests read the effects straight after this call, as with the play list's mark right after
    // CommandPlay.
    void command(unsigned id) { platform::send_message(m_window, messages::Command, id); }
    int engine_count(std::string const& prefix) const
    {
        auto const& calls = engine_calls();
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](auto const& c) { return c.starts_with(prefix); }));
    }
    std::string last_engine_call(std::string const& prefix) const
    {
        auto const& calls = engine_calls();
        // Searches from the newest call back and answers an empty string when no call has that
        // prefix.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->starts_with(prefix))
                return *it;
        return {};
    }
    std::filesystem::path song_file(std::string const& name, std::size_t size = 4096)
    {
        auto const path = m_files / name;
        std::filesystem::create_directories(m_files);
        // The default of 4,096 bytes is above the 1,024-byte floor the controller's failure text
        // names, and tests pass smaller sizes to make unplayable files.
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }

    // One directory per process id, created on the first song_file call.
    std::filesystem::path m_files
        = std::filesystem::path(::testing::TempDir()) / ("controller-" + std::to_string(getpid()));
    settings::Settings m_settings;
    common::LanguageTable m_texts;
    publication::SongPublication m_publication;
    RecordingView m_view;
    FakePanels m_panels;
    RecordingLyrics m_lyrics;
    RecordingLauncher m_launcher;
    platform::WindowHandle m_window { 0 };
    std::unique_ptr<PlayerController> m_controller;
};

// The controller on the manual clock with the stub engine.
class ControllerTest : public ControllerHarness {
protected:
    void advance(int ms) { m_clock.advance(std::chrono::milliseconds { ms }); }
    // Plays the play list's current song and lets the deferred start run.
    void start_playing()
    {
        command(messages::CommandPlay);
        // One millisecond of manual time is enough to run the start that the Play command defers.
        advance(1);
    }

    platform::ManualClock m_clock;
    // Declared after the clock, so its destructor, which clears the observer, runs before the
    // clock's and before the harness destructor resets the controller.
    StubEngine m_engine;
};

} // namespace velmora::controller::test
