#pragma once
// The equalizer panel's window: a skinned top-level window captioned "Equalizer", drawn from
// the skin's "EQ" window (its face, the buttons EQ_ONOFF, EQ_RESET, EQ_PRESET and EQ_CLOSE, the
// sliders EQ_PREAMP_* and EQ_BAND0_* to EQ_BAND9_*), placed beside the main window. Sliders
// and buttons become the panel's actions; the messages of the panel contract go to the
// EqualizerLogic it holds.
//
// A NOTE ON THREADS: made by Initialize on the player's user-interface thread; everything runs
// there.

#include "modules/dEqualizer/model/equalizer_logic.h"
#include "modules/panel/panel_skin.h"
#include "player/skin/button_set.h"
#include "player/skin/slider_track.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::equalizer {

inline constexpr char const* panel_class = "EqualizerWndCls";
inline constexpr panel::PanelLook panel_look { "EQ", "", { 420, 180 }, "Equalizer" };
// Slider i of the window: the ten bands, then the pre-amplifier.
inline constexpr int slider_count = band_count + 1;
inline constexpr int preamp_slider = band_count;

class EqualizerWindow final : public EqualizerView {
public:
    // Makes the window (hidden until the player's settings say it is shown) beside the main
    // window, or at left, top when there is none. Null when no window could be made; the
    // object lives until its window is destroyed.
    static EqualizerWindow* create(binding::PanelHostBlock* host, int left, int top);
    ~EqualizerWindow() override;

    platform::WindowHandle handle() const { return m_window; }

    void state_changed() override;
    void settings_changed(settings::Settings const&) override;

    // Where slider i stands and the thumb of a value, in the window (for tests and the plain look).
    skin::SliderTrack const& track(int slider) const { return m_tracks[static_cast<std::size_t>(slider)]; }

private:
    EqualizerWindow() = default;
    platform::LResult on_message(unsigned message, platform::WParam, platform::LParam);
    void apply_skin(panel::PanelSkin);
    void set_up_sliders();
    void place(binding::PanelHostBlock const*, int left, int top);
    void paint(platform::DrawingSurface&);
    void paint_plain_slider(platform::DrawingSurface&, int slider) const;
    void paint_labels(platform::DrawingSurface&) const;
    void show_on_switch();

    void pointer_down(int x, int y);
    void pointer_move(int x, int y);
    void pointer_up(int x, int y);
    void wheel(int x, int y, int delta);
    void button_clicked(std::string_view name, int x, int y);
    void preset_menu(int x, int y);
    void close();

    int value_of(int slider) const;
    void set_value(int slider, int value);
    std::optional<int> slider_at(int x, int y) const;

    platform::WindowHandle m_window { 0 };
    panel::PanelSkin m_skin { panel_look };
    std::optional<skin::ButtonSet> m_buttons;
    std::array<skin::SliderTrack, slider_count> m_tracks;
    std::array<std::optional<skin::SliderControl>, slider_count> m_sliders; // none in the plain look
    std::optional<int> m_held; // the slider being dragged
    std::unique_ptr<EqualizerLogic> m_logic;
    bool m_shown_once { false };
};

} // namespace velmora::equalizer
