#include "binding_fixture.h"
#include "common/messages.h"
#include "platform/core/message_loop.h"
#include "player/binding/panel_list.h"

namespace velmora::binding::test {
namespace {

using namespace messages;
constexpr unsigned PanelTestQuery = 0x7F00;

class PanelListTest : public ::testing::Test {
protected:
    ProgramDirectory m_directory { "full" };
    PanelHostBlock m_host {};
    int const m_language_holder { 0 };
    PanelList m_panels;

    platform::WindowHandle load(std::string_view name)
    {
        return m_panels.load(name, &m_host, 120, &m_language_holder, 80);
    }
};

TEST_F(PanelListTest, APanelGetsTheHostDataAndIsFoundByItsCaption)
{
    auto const play_list = load(play_list_panel);
    ASSERT_NE(play_list, 0u);
    EXPECT_EQ(platform::window_caption(play_list), "PlayList");
    EXPECT_EQ(m_panels.find(play_list_caption), play_list);

    // Initialize received the host block, the left and top coordinates and the language holder.
    EXPECT_EQ(m_panels.send(play_list_caption, PanelTestQuery, 0), 120);
    EXPECT_EQ(m_panels.send(play_list_caption, PanelTestQuery, 1), 80);
    EXPECT_EQ(m_panels.send(play_list_caption, PanelTestQuery, 2), reinterpret_cast<platform::LResult>(&m_host));
    EXPECT_EQ(
        m_panels.send(play_list_caption, PanelTestQuery, 3), reinterpret_cast<platform::LResult>(&m_language_holder));
    EXPECT_EQ(m_panels.send(play_list_caption, PanelSongQuery, 2), PanelSongQuery + 2);

    // A panel that is not loaded answers 0; so does a window of that caption outside the list.
    EXPECT_EQ(m_panels.send(equalizer_caption, PanelEqualizerValues), 0);
    auto const impostor = platform::create_window(platform::WindowSpec { "Other", "Equalizer", 0,
        [](platform::WindowHandle, unsigned, platform::WParam, platform::LParam) -> platform::LResult { return 9; } });
    EXPECT_EQ(m_panels.send(equalizer_caption, PanelEqualizerValues), 0);
    platform::destroy_window(impostor);
}

TEST_F(PanelListTest, ModulesWithoutInitializeOrWithoutAWindowAreSkipped)
{
    struct Case {
        std::string_view name;
        char const* trace;
    };
    Case const cases[] = {
        { equalizer_panel, "dEqualizer.ui has no export Initialize" },
        { "PlugIns\\NoWindow.ui", "NoWindow.ui made no panel window" },
        { "PlugIns\\Stray.ui", "Stray.ui made no panel window" },
        { "PlugIns\\LeftBehind.ui", "LeftBehind.ui made no panel window" },
        { "PlugIns\\Absent.ui", "Fail to Loading - Absent.ui" },
    };
    for (auto const& [name, trace] : cases) {
        EXPECT_EQ(load(name), 0u) << name;
        EXPECT_NE(m_directory.trace().find(trace), std::string::npos) << m_directory.trace();
    }
    EXPECT_TRUE(m_panels.empty());
    // A window the skipped module made anyway went with it: nothing can reach its code now.
    EXPECT_EQ(platform::find_window("PanelWindow", "LeftBehind"), 0u);
    platform::Message message;
    EXPECT_FALSE(platform::peek_message(message)) << "its timer fired";
    // The loading goes on with the next panel.
    EXPECT_NE(load(media_library_panel), 0u);
    EXPECT_EQ(m_panels.windows().size(), 1u);
}

TEST_F(PanelListTest, EveryPanelHearsBroadcastsAndUnloadingDestroysTheWindowsFirst)
{
    auto const play_list = load(play_list_panel);
    auto const library = load(media_library_panel);
    ASSERT_TRUE(play_list && library);
    EXPECT_EQ(m_panels.windows(), (std::vector<platform::WindowHandle> { play_list, library }));
    EXPECT_EQ(m_panels.find(media_library_caption), library);
    m_panels.send_to_each(PanelSettingsChanged, 0, 0);

    m_panels.unload_all();
    EXPECT_TRUE(m_panels.empty());
    // The handles died with their windows: nothing can reach the unloaded modules' code.
    EXPECT_FALSE(platform::is_window(play_list));
    EXPECT_FALSE(platform::is_window(library));
    EXPECT_EQ(platform::send_message(library, PanelQueryEndSession), 0);
    EXPECT_EQ(m_panels.send(media_library_caption, PanelQueryEndSession), 0);
}

} // namespace
} // namespace velmora::binding::test
