#pragma once
// The equalizer kept between runs: "Equalizer.ini" in the config directory, a profile file.
//
//   [EQUALIZER]
//   on=1                      the equalizer was on
//   values=12,...,12,12       the ten bands, then the pre-amplifier (0..24, 12 flat)
//   preset=Rock               the preset last chosen (empty after a slider moved)
//   [USER_PRESETS]
//   1=14,13,...,12,12,My room the user's presets: eleven values, then the name
//
// Values from a damaged or hand-edited file are held within 0..24, and what is no number
// reads as flat, so the engine never receives a value beyond its limits.

#include "modules/dEqualizer/model/equalizer_values.h"

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::equalizer {

inline constexpr std::size_t max_user_presets = 50;
inline constexpr std::size_t max_preset_name = 64; // bytes

struct EqualizerState {
    bool on { false };
    EqualizerValues values;
    std::string preset; // UTF-8
    std::vector<Preset> user_presets;

    friend bool operator==(EqualizerState const&, EqualizerState const&) = default;
};

// Where the state is kept: "Equalizer.ini" in the config directory.
std::filesystem::path equalizer_file();

// A missing or unreadable file gives the flat equalizer, switched off.
EqualizerState load_equalizer(std::filesystem::path const&);
// False when the file could not be written (it is then left as it was).
bool save_equalizer(EqualizerState const&, std::filesystem::path const&);

// A preset name as kept: line breaks and surrounding blanks removed, cut to 64 bytes on a
// character; empty when nothing is left.
std::string preset_name(std::string_view typed);

} // namespace velmora::equalizer
