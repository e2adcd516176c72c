#pragma once
// The equalizer panel apart from its window: it answers the player's messages (3526 with the
// slider values while the equalizer is on, 0 while it is off), tells the player of every change
// with the command 5011, keeps presets, and keeps everything between runs. It runs without Qt;
// the window gives it an EqualizerView.
//
// A NOTE ON THREADS: everything runs on the thread of the panel's window (the player's
// user-interface thread).

#include "modules/dEqualizer/model/equalizer_store.h"
#include "platform/core/window.h"
#include "player/binding/panel_contract.h"
#include "player/settings/settings.h"

#include <array>
#include <filesystem>
#include <optional>

namespace velmora::equalizer {

// What the window does for the panel. The defaults show nothing.
class EqualizerView {
public:
    virtual ~EqualizerView() = default;
    // The values or the on switch changed (a preset, a reset, the file at start).
    virtual void state_changed() { }
    // The player's settings arrived or changed (whether the panel is shown).
    virtual void settings_changed(settings::Settings const&) { }
};

class EqualizerLogic {
public:
    explicit EqualizerLogic(EqualizerView&, std::filesystem::path kept_file = equalizer_file());
    ~EqualizerLogic(); // keeps the state when it changed since it was last written
    EqualizerLogic(EqualizerLogic const&) = delete;
    EqualizerLogic& operator=(EqualizerLogic const&) = delete;

    // Loads the kept state. window: the panel's own window; the host names the main window
    // the change command goes to (either may be missing).
    void start(platform::WindowHandle window, binding::PanelHostBlock const* host);

    // A message of the panel contract; none for any other.
    std::optional<platform::LResult> handle(unsigned message, platform::WParam, platform::LParam);

    EqualizerState const& state() const { return m_state; }
    binding::PanelHostBlock const* host() const { return m_host; }

    // The user's actions; each one that changes something tells the player.
    void set_band(int band, int slider);
    void set_preamp(int slider);
    void set_on(bool on);
    void choose_preset(Preset const&);
    void reset(); // every slider flat
    // Adds a user preset with the current values under the name as typed, or replaces the one
    // of that name. False for an empty name or when the list is full.
    bool save_user_preset(std::string_view typed);
    bool delete_user_preset(std::string_view name);
    // Writes the state now; false when that failed.
    bool save_now();

private:
    void values_changed();
    void tell_player(bool by_post);

    EqualizerView& m_view;
    std::filesystem::path m_file;
    EqualizerState m_state;
    EqualizerState m_saved;
    std::array<int, band_count + 1> m_answer {}; // what 3526 points to: the bands, then the pre-amplifier
    platform::WindowHandle m_window { 0 };
    binding::PanelHostBlock const* m_host { nullptr };
    bool m_settings_seen { false };
};

} // namespace velmora::equalizer
