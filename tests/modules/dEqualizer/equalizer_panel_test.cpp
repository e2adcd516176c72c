// PlugIns/dEqualizer.ui loaded the way the player loads it: its skinned window, a slider
// dragged with the pointer, the on switch, and every message of the panel contract.

#include "common/messages.h"
#include "modules/dEqualizer/equalizer_window.h"
#include "modules/dEqualizer/model/equalizer_store.h"
#include "modules/panel/panel_skin.h"
#include "player/skin/skin_renderer.h"
#include "player/skin/slider_track.h"
#include "tests/modules/panel/panel_module_fixture.h"

#include <algorithm>

namespace velmora::equalizer::test {
namespace {

namespace msg = velmora::messages;
using velmora::panel::test::PanelModuleFixture;
using velmora::panel::test::Received;
using velmora::playlist::test::command;

// Drives the equalizer window that PanelModuleFixture loads, through the same messages the player
// sends it.
class EqualizerPanelTest : public PanelModuleFixture {
protected:
    platform::LResult send(unsigned message, platform::WParam wparam = 0, platform::LParam lparam = 0)
    {
        // Messages go to the panel window found by binding::equalizer_caption.
        return PanelModuleFixture::send(binding::equalizer_caption, message, wparam, lparam);
    }
    // Reads the PanelEqualizerValues answer as the address of the ten bands and the pre-amplifier,
    // null while the equalizer is off.
    int const* values() { return reinterpret_cast<int const*>(send(msg::PanelEqualizerValues)); }
    // Where the skin puts a control of the "EQ" window.
    platform::Rect control(std::string_view name)
    {
        // Reads the installed skin each time. A name the skin lacks fails the test and yields an
        // empty rectangle.
        auto const skin = panel::PanelSkin::installed(panel_look);
        auto const* found = skin.controls().find(name);
        EXPECT_NE(found, nullptr) << name;
        return found ? found->rect() : platform::Rect {};
    }
    void click(platform::Point point)
    {
        // A press and a release at the same point, each passed through at() before it is sent.
        platform::send_message(m_panel, msg::LeftButtonDown, platform::MouseLeftButton, at(point));
        platform::send_message(m_panel, msg::LeftButtonUp, 0, at(point));
    }
    std::size_t told() const { return std::ranges::count(m_main.received(), command(msg::CommandEqualizerChanged)); }
};

TEST_F(EqualizerPanelTest, ASkinnedWindowWhoseSlidersAndSwitchReachThePlayer)
{
    unpack_default_skin();
    // Loads the panel library the way the player does; zero would mean it failed to load.
    ASSERT_NE(load(binding::equalizer_panel), 0u);
    EXPECT_EQ(platform::window_caption(m_panel), "Equalizer");
    EXPECT_FALSE(platform::is_window_visible(m_panel));
    // A window 420 by 180 at 100, 50, still hidden until the settings ask for it.
    EXPECT_EQ(platform::window_rect(m_panel), platform::Rect::from_size(100, 50, 420, 180));
    settings::Settings settings;
    settings.equalizer_shown = true;
    EXPECT_EQ(send(msg::PanelSettingsChanged, 0, reinterpret_cast<platform::LParam>(&settings)), 1);
    EXPECT_TRUE(platform::is_window_visible(m_panel));

    // The face outside the sliders and labels is the skin's EQ window at rest.
    skin::SkinDescription description;
    ASSERT_TRUE(description.load(m_skin_folder));
    // The skin's EQ window drawn at rest is the reference; the four points lie outside the sliders
    // and labels, where the two images must match.
    auto const rest = skin::render_at_rest(description, "EQ");
    ASSERT_TRUE(rest) << rest.error();
    QImage const face = platform::window_face(m_panel);
    for (QPoint point : { QPoint(30, 16), QPoint(400, 19), QPoint(40, 52), QPoint(40, 104) })
        EXPECT_EQ(face.pixel(point), rest->image.pixel(point)) << point.x() << "," << point.y();
    // The skin has double-density pictures too; a screen of pixel ratio 1 never shows them.
    auto const installed = panel::PanelSkin::installed(panel_look);
    // Every image of every installed control is checked, so a single double-density bitmap
    // anywhere fails the test.
    for (auto const& shown : installed.controls())
        for (auto const& image : shown->images)
            EXPECT_FALSE(image.bitmap && image.bitmap->has_double_density()) << shown->name;

    EXPECT_EQ(values(), nullptr) << "off at first";
    auto const on_off = control("EQ_ONOFF");
    // A click in the middle of EQ_ONOFF switches the equalizer on. That is one word to the player,
    // and values are answered from then on.
    click({ (on_off.left + on_off.right) / 2, (on_off.top + on_off.bottom) / 2 });
    EXPECT_EQ(told(), 1u);
    ASSERT_NE(values(), nullptr);

    // Band 3 dragged from its middle to the top: +12 dB, slider 0; the player hears each step.
    auto const back = control("EQ_BAND3_BACK");
    platform::Point const middle { (back.left + back.right) / 2, (back.top + back.bottom) / 2 };
    platform::send_message(m_panel, msg::LeftButtonDown, platform::MouseLeftButton, at(middle));
    // The pointer climbs 10 pixels at a time, from the middle to 20 pixels above the track's top.
    // Past the top the band stays at slider_min, and each move that changes it is a word to the
    // player. Band 2 is not touched and stays at slider_flat.
    for (int y = middle.y; y >= back.top - 20; y -= 10)
        platform::send_message(m_panel, msg::MouseMove, platform::MouseLeftButton, at({ middle.x, y }));
    platform::send_message(m_panel, msg::LeftButtonUp, 0, at({ middle.x, back.top - 20 }));
    ASSERT_NE(values(), nullptr);
    EXPECT_EQ(values()[3], slider_min);
    EXPECT_EQ(values()[2], slider_flat);
    EXPECT_GT(told(), 3u) << "the drag's steps";
    // Reads the file itself, so the drag's result must have been saved by the time the button is
    // released.
    EXPECT_EQ(load_equalizer(equalizer_file()).values.bands[3], slider_min) << "kept when the drag ends";

    // The wheel on the pre-amplifier: one step down per notch.
    auto const preamp = control("EQ_PREAMP_BACK");
    platform::Rect const window = platform::window_rect(m_panel);
    // -120 in the high word of wParam is one notch down. The point is the window's own origin plus
    // the control's centre. One notch moves the pre-amplifier one step down, from slider_flat to
    // slider_flat + 1, since lower positions mean higher numbers.
    platform::send_message(m_panel, msg::MouseWheel,
        static_cast<platform::WParam>(static_cast<std::uint16_t>(-120)) << 16,
        at({ window.left + (preamp.left + preamp.right) / 2, window.top + (preamp.top + preamp.bottom) / 2 }));
    EXPECT_EQ(values()[10], slider_flat + 1);

    // A second click on the same switch turns the equalizer off again.
    click({ (on_off.left + on_off.right) / 2, (on_off.top + on_off.bottom) / 2 });
    EXPECT_EQ(values(), nullptr) << "off: the player switches the engine's equalizer off";
}

TEST_F(EqualizerPanelTest, WithoutASkinTheSlidersStillWork)
{
    ASSERT_NE(load(binding::equalizer_panel), 0u);
    EXPECT_EQ(platform::window_rect(m_panel).width(), 420);
    // The plain look puts band 0 where the default skin does.
    platform::send_message(m_panel, msg::LeftButtonDown, platform::MouseLeftButton, at({ 120, 140 }));
    platform::send_message(m_panel, msg::LeftButtonUp, 0, at({ 120, 140 }));
    EXPECT_GT(load_equalizer(equalizer_file()).values.bands[0], slider_flat) << "a cut below the middle";
}

TEST_F(EqualizerPanelTest, EveryMessageOfThePanelContractIsAnswered)
{
    unpack_default_skin();
    ASSERT_NE(load(binding::equalizer_panel), 0u);
    skin::SkinDescription description;
    ASSERT_TRUE(description.load(m_skin_folder));
    // The skin change carries the first predefined theme in wParam and the loaded description in
    // lParam; the panel answers 1.
    EXPECT_EQ(send(msg::PanelSkinChanged, static_cast<platform::WParam>(skin::theme_first_predefined),
                  reinterpret_cast<platform::LParam>(&description)),
        1);
    EXPECT_EQ(send(msg::PanelQueryEndSession), 1);
    // Clears the record first, so PanelExitComplete must be the one message the exit leaves
    // behind.
    m_main.forget();
    EXPECT_EQ(send(msg::PanelPlayerExiting), 1);
    velmora::playlist::test::pump_waiting();
    EXPECT_EQ(m_main.received(), (std::vector<Received> { { msg::PanelExitComplete, 0 } }));
}

} // namespace
} // namespace velmora::equalizer::test
