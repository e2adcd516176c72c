#pragma once
// A panel module loaded the way the player loads it (the binding's panel list), with a real Qt
// back end offscreen, the default skin unpacked by VlmrSkin.so, a main window that records
// what the panel sends it, and the test's own config, data and cache folders.

#include "platform/core/module.h"
#include "platform/gui/gui_session.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"
#include "player/binding/panel_list.h"
#include "player/skin/skin_package.h"
#include "tests/common/scratch_directory.h"
#include "tests/modules/PlayList/panel_fixture.h"

#include <QApplication>
#include <chrono>
#include <gtest/gtest.h>

namespace velmora::panel::test {

using velmora::playlist::test::FakeMainWindow;
using velmora::playlist::test::pump_waiting;
using velmora::playlist::test::Received;

class PanelModuleFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_gui = std::make_unique<platform::GuiSession>(); }
    static void TearDownTestSuite() { s_gui.reset(); }

    PanelModuleFixture()
    {
        setenv("VELMORA_PROGRAM_DIR", VELMORA_DIST_DIR, 1);
        setenv("VELMORA_CONFIG_DIR", (m_directory / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_directory / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_directory / "cache").c_str(), 1);
        m_owner = platform::create_window({ "MainWndCls", "Velmora", 0,
            [](platform::WindowHandle, unsigned, platform::WParam, platform::LParam) -> platform::LResult {
                return 0;
            } });
        m_host.owner_window = m_owner;
        m_host.main_window = m_main.handle();
    }
    ~PanelModuleFixture() override
    {
        m_panels.unload_all();
        platform::destroy_window(m_owner);
        unsetenv("VELMORA_PROGRAM_DIR");
    }

    // What the player's skin start-up does: the default package unpacked into the cache.
    void unpack_default_skin()
    {
        auto unpacker = platform::Module::load(std::filesystem::path(VELMORA_DIST_DIR) / "VlmrSkin.so");
        ASSERT_TRUE(unpacker) << unpacker.error();
        auto const package = skin::skins_folder(VELMORA_DIST_DIR) / std::string(skin::default_skin_file);
        ASSERT_EQ(unpacker->function<int(char const*)>("DeCompressSkin")(package.c_str()), 1) << package;
        m_skin_folder = unpacker->function<char const*()>("GetSkinDir")();
    }
    platform::WindowHandle load(std::string_view system_name)
    {
        m_panel = m_panels.load(system_name, &m_host, 100, &m_language_holder, 50);
        return m_panel;
    }
    platform::LResult send(
        std::string_view caption, unsigned message, platform::WParam wparam = 0, platform::LParam lparam = 0)
    {
        return m_panels.send(caption, message, wparam, lparam);
    }
    static platform::LParam at(platform::Point point) { return platform::point_lparam(point.x, point.y); }

    // Serves the loop (posts of worker threads included) until the condition holds or the time
    // is up; the condition's last answer.
    static bool pump_until(
        std::function<bool()> const& done, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            pump_waiting();
        }
        return true;
    }

    static inline std::unique_ptr<platform::GuiSession> s_gui;
    velmora::test::ScratchDirectory m_directory;
    FakeMainWindow m_main;
    platform::WindowHandle m_owner { 0 };
    binding::PanelHostBlock m_host {};
    int const m_language_holder { 0 };
    binding::PanelList m_panels;
    platform::WindowHandle m_panel { 0 };
    std::string m_skin_folder;
};

} // namespace velmora::panel::test
