/*
 * Keeps the equalizer between runs in a profile file with two sections, one for the live state and
 * one for the user's presets. load_equalizer reads the on flag, the slider values and the last
 * preset's name, then reads presets under the keys 1, 2, 3 and so on. save_equalizer writes the
 * same keys into the file as it already is, then deletes any preset key that is not a number from
 * 1 to the count just written. Both sides pass preset names through preset_name, and both pass
 * values through the helpers in equalizer_values.
 */
#include "modules/dEqualizer/model/equalizer_store.h"

#include "common/codepage.h"
#include "common/profile.h"
#include "common/program_directory.h"

#include <algorithm>

namespace velmora::equalizer {

namespace {

constexpr std::string_view state_section = "EQUALIZER";
constexpr std::string_view presets_section = "USER_PRESETS";

} // namespace

std::filesystem::path equalizer_file()
{
    return common::config_directory() / "Equalizer.ini";
}

std::string preset_name(std::string_view typed)
{
    std::string name(typed);
    // Line breaks and tabs become spaces so that a name cannot break its profile line. The name is
    // then trimmed and cut on a UTF-8 character boundary, so the cut never splits a character.
    std::ranges::replace_if(
        name, [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
    std::string_view trimmed = common::trim(name, common::CodePage::Utf8);
    return std::string(trimmed.substr(0, common::cut_length(trimmed, max_preset_name, common::CodePage::Utf8)));
}

EqualizerState load_equalizer(std::filesystem::path const& path)
{
    auto const file = common::ProfileFile::load(path);
    EqualizerState state;
    state.on = file.read_int(state_section, "on", 0) != 0;
    state.values = parse_values(file.read_string(state_section, "values", {}, 4096));
    state.preset = preset_name(file.read_string(state_section, "preset", {}, 4096));
    // The keys must run unbroken from 1: the first missing or empty key ends the reading, so a key
    // 4 after a missing 3 is never read. A preset whose name normalises to nothing is dropped, but
    // reading goes on.
    for (std::size_t index = 1; index <= max_user_presets; ++index) {
        std::string const text = file.read_string(presets_section, std::to_string(index), {}, 4096);
        if (text.empty())
            break;
        std::string_view name;
        // parse_values hands back, in name, the text after the eleventh field.
        Preset preset { {}, parse_values(text, &name) };
        preset.name = preset_name(name);
        if (!preset.name.empty())
            state.user_presets.push_back(std::move(preset));
    }
    return state;
}

bool save_equalizer(EqualizerState const& state, std::filesystem::path const& path)
{
    auto file = common::ProfileFile::load(path);
    file.write_int(state_section, "on", state.on ? 1 : 0);
    file.write_string(state_section, "values", values_text(state.values));
    file.write_string(state_section, "preset", state.preset);
    // Only the first max_user_presets presets are written; the keys are 1-based.
    std::size_t const kept = std::min(state.user_presets.size(), max_user_presets);
    for (std::size_t index = 0; index < kept; ++index) {
        auto const& preset = state.user_presets[index];
        file.write_string(presets_section, std::to_string(index + 1), values_text(preset.values) + "," + preset.name);
    }
    for (auto const& key : file.keys(presets_section)) {
        std::size_t number = 0;
        // Key to number: any non-digit, or a value that would grow past 1000, pins the number at
        // 1000. That is above any kept count, so the key goes. For example, "7" with kept 5 is
        // removed, "x2" becomes 1000 and is removed, and "" or "0" gives 0 and is removed.
        for (char c : key)
            number = c >= '0' && c <= '9' && number < 1000 ? number * 10 + static_cast<std::size_t>(c - '0') : 1000;
        if (number == 0 || number > kept)
            file.remove_key(presets_section, key);
    }
    std::error_code error;
    // A missing folder is made first; its error is ignored here, since save() reports whether the
    // write worked.
    std::filesystem::create_directories(path.parent_path(), error);
    return file.save();
}

} // namespace velmora::equalizer
