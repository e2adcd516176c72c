// The equalizer panel's model: slider values as the engine takes them, what is kept between
// runs (also from a damaged file), presets, and the messages the player sends the panel.

#include "common/messages.h"
#include "modules/dEqualizer/model/equalizer_logic.h"
#include "tests/common/scratch_directory.h"
#include "tests/modules/PlayList/panel_fixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

namespace velmora::equalizer::test {
namespace {

namespace msg = velmora::messages;
using velmora::playlist::test::FakeMainWindow;
using velmora::playlist::test::pump_waiting;
using velmora::test::ScratchDirectory;

// Builds expected values from the default EqualizerValues, which the tests treat as flat: each
// (band, value) pair overwrites one band and the pre-amplifier is set last. For example,
// flat_but({ { 0, 4 } }, 10) gives band 0 at 4, every other band at its default and the
// pre-amplifier at 10.
EqualizerValues flat_but(std::initializer_list<std::pair<int, int>> changes, int preamp = slider_flat)
{
    EqualizerValues values;
    for (auto [band, value] : changes)
        values.bands[static_cast<std::size_t>(band)] = value;
    values.preamp = preamp;
    return values;
}

// Each case gives a text, the values it must parse to, and what parse_values leaves in rest after
// the eleventh value. In the damaged case, numbers past the limits are held there: 99 and the huge
// one become 24, while -5 and the huge negative one become 0. The fields without a number (abc and
// the empty one) leave bands 2 and 3 at their default.
TEST(EqualizerValues, TextsOfAnyShapeGiveValuesWithinTheEnginesLimits)
{
    struct Case {
        char const* text;
        EqualizerValues expected;
        char const* rest;
    } const cases[] = {
        { "12,12,12,12,12,12,12,12,12,12,12", {}, "" },
        { "0,24,1,2,3,4,5,6,7,8,9",
            flat_but(
                { { 0, 0 }, { 1, 24 }, { 2, 1 }, { 3, 2 }, { 4, 3 }, { 5, 4 }, { 6, 5 }, { 7, 6 }, { 8, 7 }, { 9, 8 } },
                9),
            "" },
        // Damaged: out of range, negative, huge, no numbers, missing fields.
        { "99,-5,abc,,99999999999999999999,-99999999999999999999",
            flat_but({ { 0, 24 }, { 1, 0 }, { 4, 24 }, { 5, 0 } }), "" },
        { "", {}, "" },
        { " 3,4", flat_but({ { 0, 3 }, { 1, 4 } }), "" },
        // A preset's name follows the eleventh value, commas and all.
        { "1,2,3,4,5,6,7,8,9,10,11,My room, bright",
            flat_but(
                { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 5 }, { 5, 6 }, { 6, 7 }, { 7, 8 }, { 8, 9 }, { 9, 10 } },
                11),
            "My room, bright" },
    };
    // rest is checked in every case, so a text that carries no name after its values must leave
    // rest empty.
    for (auto const& test : cases) {
        std::string_view rest;
        EXPECT_EQ(parse_values(test.text, &rest), test.expected) << test.text;
        EXPECT_EQ(rest, test.rest) << test.text;
    }
    // The round trip: what values_text writes must parse back to equal values, here with one band
    // at each limit (band 3 at 0 and band 9 at 24) and a pre-amplifier of 7.
    auto const values = flat_but({ { 3, 0 }, { 9, 24 } }, 7);
    EXPECT_EQ(parse_values(values_text(values)), values);
}

// Slider positions run against decibels: 0 dB is the middle position 12, +12 dB is the top 0 and
// -12 dB is the bottom 24. 40 dB is held at 0, a NaN falls back to the middle, and db_of(0), the
// top, gives 12. Index 10 lies past the ten bands and has no label.
TEST(EqualizerValues, DecibelsAndLabels)
{
    EXPECT_EQ(slider_for_db(0), 12);
    EXPECT_EQ(slider_for_db(12), 0);
    EXPECT_EQ(slider_for_db(-12), 24);
    EXPECT_EQ(slider_for_db(40), 0);
    EXPECT_EQ(slider_for_db(std::nan("")), 12);
    EXPECT_EQ(db_of(0), 12);
    EXPECT_EQ(band_label(0), "80");
    EXPECT_EQ(band_label(5), "1.5K");
    EXPECT_EQ(band_label(7), "4.7K");
    EXPECT_EQ(band_label(9), "15K");
    EXPECT_EQ(band_label(10), "");
    // The built-in presets must begin with one equal to the default values, and every band of
    // every preset must lie within slider_min..slider_max.
    ASSERT_FALSE(built_in_presets().empty());
    EXPECT_EQ(built_in_presets().front().values, EqualizerValues {}) << "Flat first";
    for (auto const& preset : built_in_presets())
        for (int band : preset.values.bands)
            EXPECT_TRUE(band >= slider_min && band <= slider_max) << preset.name;
}

TEST(EqualizerStore, KeepsStateAndPresetsAndHoldsADamagedFileWithinLimits)
{
    ScratchDirectory directory;
    auto const file = directory / "Equalizer.ini";
    // A missing file loads as the default state, which the message calls flat and off.
    EXPECT_EQ(load_equalizer(file), EqualizerState {}) << "no file: flat and off";

    EqualizerState state;
    state.on = true;
    state.values = flat_but({ { 0, 4 } }, 10);
    state.preset = "Mine";
    // The second name holds a comma; it survives the file because a preset's name is everything
    // after its eleventh value.
    state.user_presets = { { "Mine", state.values }, { "Two, with a comma", flat_but({ { 9, 20 } }) } };
    ASSERT_TRUE(save_equalizer(state, file));
    EXPECT_EQ(load_equalizer(file), state);

    // Fewer presets leave no stale one behind.
    state.user_presets.pop_back();
    ASSERT_TRUE(save_equalizer(state, file));
    EXPECT_EQ(load_equalizer(file).user_presets, state.user_presets);

    // Damaged file with CRLF line ends: on=7 still reads as on, and 100,-100,x holds band 0 at 24
    // and band 1 at 0 while x leaves band 2 at its default. Preset 1 has only two values, so no
    // name follows an eleventh one. Preset 2 ends in a comma followed by an empty name. Both are
    // dropped.
    std::ofstream(file) << "[EQUALIZER]\r\non=7\r\nvalues=100,-100,x\r\npreset=\r\n[USER_PRESETS]\r\n1=50,50\r\n"
                           "2=1,2,3,4,5,6,7,8,9,10,11,\r\n";
    auto const damaged = load_equalizer(file);
    EXPECT_TRUE(damaged.on);
    EXPECT_EQ(damaged.values, flat_but({ { 0, 24 }, { 1, 0 } }));
    EXPECT_TRUE(damaged.user_presets.empty()) << "presets without a name are left out";
}

TEST(EqualizerStore, PresetNames)
{
    // Blanks at the ends are trimmed and the CR and LF inside each become a blank, which is why
    // "Bright" and "room" end up two blanks apart.
    EXPECT_EQ(preset_name("  Bright\r\nroom\t"), "Bright  room");
    EXPECT_EQ(preset_name("   "), "");
    EXPECT_EQ(preset_name(std::string(100, 'a')).size(), max_preset_name);
    // The cut falls before the multi-byte UTF-8 character rather than inside it, so only the 63
    // ASCII letters remain.
    EXPECT_EQ(preset_name(std::string(63, 'a') + "가"), std::string(63, 'a')) << "never half a character";
}

// Counts each state_changed call and keeps the equalizer_shown flag of the last settings, so a
// test can see what the logic told its view.
class RecordingView final : public EqualizerView {
public:
    void state_changed() override { ++changes; }
    void settings_changed(settings::Settings const& settings) override { shown = settings.equalizer_shown; }
    int changes { 0 };
    bool shown { false };
};

class EqualizerLogicTest : public ::testing::Test {
protected:
    // The host block names the fake main window, so whatever the logic sends the player ends up in
    // m_main.received().
    EqualizerLogicTest() { m_host.main_window = m_main.handle(); }

    // Each call makes a new logic over the same Equalizer.ini in the scratch directory, so a
    // second call after the first is gone acts as a restart that reads back what was saved.
    std::unique_ptr<EqualizerLogic> started()
    {
        auto logic = std::make_unique<EqualizerLogic>(m_view, m_directory / "Equalizer.ini");
        logic->start(0, &m_host);
        return logic;
    }
    int* answer(EqualizerLogic& logic)
    {
        // The answer to PanelEqualizerValues is an address carried as an integer. An empty
        // optional becomes 0 and so a null pointer, which is also what the logic answers while
        // off.
        return reinterpret_cast<int*>(logic.handle(msg::PanelEqualizerValues, 0, 0).value_or(0));
    }
    std::size_t changes_told() const
    {
        // Counts only the CommandEqualizerChanged commands the fake main window has received since
        // it was last told to forget.
        return std::ranges::count(m_main.received(), velmora::playlist::test::command(msg::CommandEqualizerChanged));
    }

    ScratchDirectory m_directory;
    FakeMainWindow m_main;
    binding::PanelHostBlock m_host {};
    RecordingView m_view;
};

TEST_F(EqualizerLogicTest, AnswersTheValuesWhileOnAndTellsThePlayerOfEveryChange)
{
    auto logic = started();
    EXPECT_EQ(answer(*logic), nullptr) << "off: no values, the player switches the engine's equalizer off";
    // A slider moved while off still changes the stored values: band 2 reads 5 once the equalizer
    // is switched on.
    logic->set_band(2, 5);
    EXPECT_EQ(changes_told(), 0u) << "while off, moving a slider concerns nobody";

    logic->set_on(true);
    EXPECT_EQ(changes_told(), 1u);
    int* values = answer(*logic);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[2], 5);
    EXPECT_EQ(values[10], slider_flat) << "the pre-amplifier after the ten bands";

    // 40 is held at slider_max and -3 at slider_min. These are two changes, so the count goes from
    // 1 to 3.
    logic->set_band(2, 40);
    logic->set_preamp(-3);
    EXPECT_EQ(changes_told(), 3u);
    values = answer(*logic);
    EXPECT_EQ(values[2], slider_max);
    EXPECT_EQ(values[10], slider_min);
    // Band 2 already sits at 24, the value slider_max was just shown to hold, so setting it again
    // changes nothing.
    logic->set_band(2, 24);
    logic->set_band(10, 3);
    EXPECT_EQ(changes_told(), 3u) << "no change, no word; no band 10";

    // Switching off counts as a change as well, and from then on the answer is null again.
    logic->set_on(false);
    EXPECT_EQ(changes_told(), 4u);
    EXPECT_EQ(answer(*logic), nullptr);
}

TEST_F(EqualizerLogicTest, ValuesAndPresetsSurviveARestartAndThePlayerHearsAtStartThatItIsOn)
{
    {
        auto logic = started();
        logic->set_on(true);
        // Takes the second built-in preset. Moving band 0 afterwards clears the preset's name from
        // the state.
        logic->choose_preset(built_in_presets()[1]);
        logic->set_band(0, 1);
        EXPECT_TRUE(logic->state().preset.empty()) << "a moved slider is no preset any more";
        // The name is trimmed to "Mine", and the second save replaces that preset rather than
        // adding one, which is why one user preset is found after the restart. A name of blanks
        // alone is refused. The last save also makes "Mine" the chosen preset.
        EXPECT_TRUE(logic->save_user_preset("  Mine  "));
        EXPECT_TRUE(logic->save_user_preset("Mine")) << "the same name is replaced";
        EXPECT_FALSE(logic->save_user_preset(" "));
        // The player exits: the state is written and the exit confirmed.
        EXPECT_EQ(logic->handle(msg::PanelPlayerExiting, 0, 0), 1);
        pump_waiting();
        EXPECT_EQ(m_main.received().back(), (velmora::playlist::test::Received { msg::PanelExitComplete, 0 }));
    }
    // Clears what the fake main window recorded, so the counts below cover only the second logic.
    m_main.forget();
    auto logic = started();
    EXPECT_TRUE(logic->state().on);
    EXPECT_EQ(logic->state().values.bands[0], 1);
    ASSERT_EQ(logic->state().user_presets.size(), 1u);
    EXPECT_EQ(logic->state().user_presets[0].name, "Mine");
    EXPECT_EQ(logic->state().preset, "Mine");

    settings::Settings settings;
    settings.equalizer_shown = true;
    // The settings reach the view at once. The word to the player that the equalizer is on comes
    // only after queued work runs, and a second settings message adds none.
    EXPECT_EQ(logic->handle(msg::PanelSettingsChanged, 0, reinterpret_cast<platform::LParam>(&settings)), 1);
    EXPECT_TRUE(m_view.shown);
    pump_waiting();
    EXPECT_EQ(changes_told(), 1u) << "once, after the start-up's settings";
    logic->handle(msg::PanelSettingsChanged, 0, reinterpret_cast<platform::LParam>(&settings));
    pump_waiting();
    EXPECT_EQ(changes_told(), 1u);

    // Deleting succeeds once. Because the deleted preset was the chosen one, the state's preset
    // name is cleared.
    EXPECT_TRUE(logic->delete_user_preset("Mine"));
    EXPECT_FALSE(logic->delete_user_preset("Mine"));
    EXPECT_TRUE(logic->state().preset.empty());
    // reset brings back the default values and names the preset "Flat".
    logic->reset();
    EXPECT_EQ(logic->state().values, EqualizerValues {});
    EXPECT_EQ(logic->state().preset, "Flat");
}

} // namespace
} // namespace velmora::equalizer::test
