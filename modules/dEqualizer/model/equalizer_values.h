#pragma once
// The equalizer as the player and the engine take it: ten band sliders and the pre-amplifier
// slider, each 0..24 with 12 flat (0 is +12 dB, 24 is -12 dB), and presets of such values.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::equalizer {

inline constexpr int band_count = 10;
inline constexpr int slider_min = 0;
inline constexpr int slider_max = 24;
inline constexpr int slider_flat = 12;

// The band centres in Hz, as the engine places them.
inline constexpr std::array<int, band_count> band_centres_hz { 80, 143, 256, 458, 819, 1465, 2621, 4688, 8386, 15000 };

struct EqualizerValues {
    std::array<int, band_count> bands { slider_flat, slider_flat, slider_flat, slider_flat, slider_flat, slider_flat,
        slider_flat, slider_flat, slider_flat, slider_flat };
    int preamp { slider_flat };

    friend bool operator==(EqualizerValues const&, EqualizerValues const&) = default;
};

// A stored or typed slider value held within the engine's limits.
constexpr int clamp_slider(long long value)
{
    return value < slider_min ? slider_min : value > slider_max ? slider_max : static_cast<int>(value);
}

// The slider value for a gain in dB (rounded, held within the limits).
int slider_for_db(double db);
double db_of(int slider);

// "12,12,...,12,12": the ten bands, then the pre-amplifier.
std::string values_text(EqualizerValues const&);
// Reads values_text; every field that is missing or no number reads as flat, every number is
// held within 0..24. Text after the eleventh field is left for the caller (a preset's name).
EqualizerValues parse_values(std::string_view text, std::string_view* rest = nullptr);

struct Preset {
    std::string name; // UTF-8
    EqualizerValues values;

    friend bool operator==(Preset const&, Preset const&) = default;
};

// The presets every installation has, Flat first.
std::vector<Preset> const& built_in_presets();

// A label for a band's centre: "80", "1.5K", "15K".
std::string band_label(int band);

} // namespace velmora::equalizer
