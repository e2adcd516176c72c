#pragma once
// The player's frame in a test program directory (the shipped skin and lyric-tag modules, the
// stub engine, the test play list), with its own config and runtime directories, its own shared
// song block, Qt offscreen and the manual clock. Message boxes are closed as soon as they open;
// their texts are kept.

#include "common/messages.h"
#include "platform/core/clock.h"
#include "platform/core/message_loop.h"
#include "platform/core/module.h"
#include "platform/gui/gui_session.h"
#include "platform/gui/input.h"
#include "player/app/player_frame.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmora::app::test {

inline std::vector<std::string>& engine_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Made once and never ended: Qt's xcb platform (the real-window tests under Xvfb use this
// fixture too) does not survive being torn down from an exit handler.
inline platform::GuiSession& gui()
{
    static auto* session = new platform::GuiSession;
    return *session;
}

// A PCM WAV file of silence: enough audio for the lyric-tag modules to accept the file.
inline void write_wav(std::filesystem::path const& path, int seconds)
{
    std::uint32_t const rate = 8000;
    std::uint32_t const data = rate * 2 * static_cast<std::uint32_t>(seconds);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<char const*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<char const*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(data);
    out << std::string(data, '\0');
}

class AppTest : public ::testing::Test {
protected:
    AppTest()
    {
        gui();
        m_directory = std::filesystem::path(::testing::TempDir())
            / ("app-" + std::to_string(getpid()) + "-" + std::to_string(++s_count));
        std::filesystem::remove_all(m_directory);
        std::filesystem::create_directories(m_directory / "config");
        std::filesystem::create_directories(m_directory / "run");
        std::filesystem::permissions(m_directory / "run", std::filesystem::perms::owner_all);
        setenv("VELMORA_PROGRAM_DIR", APP_TEST_PROGRAM, 1);
        setenv("VELMORA_CONFIG_DIR", (m_directory / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_directory / "run").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_directory / "cache").c_str(), 1); // the unpacked skin
        engine_calls().clear();
        load_test_modules();
        // Message boxes close themselves: the test sees their texts.
        m_box_closer.setInterval(20);
        QObject::connect(&m_box_closer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_boxes.push_back(box->text().toStdString());
                box->close();
            }
        });
        m_box_closer.start();
    }

    ~AppTest() override
    {
        m_frame.reset();
        // A Quit the player left for its loop would hold up the next test's posted messages.
        platform::Message left;
        while (platform::peek_message(left)) { }
        m_engine.function<void(void (*)(char const*))>("StubEngineObserve")(nullptr);
        unsetenv("VELMORA_PROGRAM_DIR");
        unsetenv("VELMORA_CONFIG_DIR");
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("XDG_CACHE_HOME");
        std::filesystem::remove_all(m_directory);
    }

    void load_test_modules()
    {
        auto engine = platform::Module::load(std::filesystem::path(APP_TEST_PROGRAM) / "TQSPlayer.so");
        auto play_list = platform::Module::load(std::filesystem::path(APP_TEST_PROGRAM) / "PlugIns/PlayList.ui");
        ASSERT_TRUE(engine && play_list);
        m_engine = std::move(*engine);
        m_play_list = std::move(*play_list);
        m_engine.function<void(void (*)(char const*))>("StubEngineObserve")(
            [](char const* call) { engine_calls().push_back(call); });
        m_play_list.function<void()>("TestPlayListReset")();
    }

    // Starts the player's frame and runs its staged start-up.
    void start(std::optional<std::string> pending = std::nullopt, bool run_start_up = true,
        std::filesystem::path program = APP_TEST_PROGRAM)
    {
        setenv("VELMORA_PROGRAM_DIR", program.c_str(), 1);
        FrameSetup setup { .program_directory = program,
            .files = settings::SettingsFiles::open(m_directory / "config"),
            .pending_song = std::move(pending),
            .publication_name = "Velmora App Test " + std::to_string(getpid()) + "-" + std::to_string(s_count),
            .tray_available = [this] { return m_desktop_has_tray; } };
        m_frame = std::make_unique<PlayerFrame>(std::move(setup));
        ASSERT_TRUE(m_frame->start());
        if (run_start_up)
            advance(20);
    }

    void advance(int ms) { m_clock.advance(std::chrono::milliseconds { ms }); }
    platform::WindowHandle main() const { return m_frame->main_window(); }
    void command(unsigned id) { platform::send_message(main(), messages::Command, id); }

    // A click as the pointer makes it: move there, press, release.
    void click_at(int x, int y)
    {
        auto const at = platform::point_lparam(x, y);
        platform::send_message(main(), messages::MouseMove, 0, at);
        platform::send_message(main(), messages::LeftButtonDown, platform::MouseLeftButton, at);
        platform::send_message(main(), messages::LeftButtonUp, 0, at);
    }
    skin::SkinControl const& control(std::string_view name)
    {
        // The first pointer move reads the buttons.
        platform::send_message(main(), messages::MouseMove, 0, platform::point_lparam(-1, -1));
        auto* found = m_frame->window().controls().find(name);
        if (!found)
            throw std::runtime_error("no control " + std::string(name));
        return *found;
    }
    void click(std::string_view name)
    {
        auto const rect = control(name).rect();
        click_at((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }

    std::string play_list_log() { return m_play_list.function<char const*()>("TestPlayListLog")(); }
    void add_song(std::string const& path) { m_play_list.function<void(char const*)>("TestPlayListAdd")(path.c_str()); }
    void set_engine(int state, int position, int total)
    {
        m_engine.function<void(int, int, int, int)>("StubEngineSet")(state, position, total, 2);
    }
    void set_rates(int bitrate, int sample_rate)
    {
        m_engine.function<void(int, int)>("StubEngineSetRates")(bitrate, sample_rate);
    }
    int engine_count(std::string const& prefix) const
    {
        auto const& calls = engine_calls();
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](auto const& c) { return c.starts_with(prefix); }));
    }
    std::filesystem::path song(std::string const& name, int seconds = 1)
    {
        auto const path = m_directory / name;
        write_wav(path, seconds);
        return path;
    }
    common::ProfileFile saved_info() const { return common::ProfileFile::load(m_directory / "config" / "Info.ini"); }

    static inline int s_count = 0;
    platform::ManualClock m_clock;
    std::filesystem::path m_directory;
    platform::Module m_engine;
    platform::Module m_play_list;
    QTimer m_box_closer;
    std::vector<std::string> m_boxes;
    std::unique_ptr<PlayerFrame> m_frame;
    bool m_desktop_has_tray { true }; // as the frame is told: the offscreen desktop has none
};

} // namespace velmora::app::test
