#pragma once
// Colour themes: the predefined ones of "wColorTheme.ini" (sections 5703, 5704, ... in the
// program folder) and the user theme kept in the registry value "UserTheme" as "hue/sat".

#include "common/profile.h"
#include "common/registry.h"
#include "platform/gui/dib.h"
#include "player/skin/hls.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::skin {

inline constexpr int theme_original = messages::ColorThemeOriginal;
inline constexpr int theme_first_predefined = messages::ColorThemeFirstPredefined;
inline constexpr int theme_last_predefined = messages::ColorThemeLastPredefined;
inline constexpr std::string_view theme_file_name = "wColorTheme.ini";
inline constexpr std::string_view user_theme_value = "UserTheme";
inline constexpr std::string_view color_theme_value = "ColorTheme";

struct ThemeValues {
    int value1 { theme_value_unset }; // hue, 0..240
    int value2 { theme_value_unset }; // saturation, 0..240
    friend bool operator==(ThemeValues, ThemeValues) = default;
};

struct PredefinedTheme {
    int number { 0 };
    std::string english_name;
    std::string korean_name;
    ThemeValues values;
};

// "%03d/%03d"; a value above 240 (a part left unchecked) is written as 300.
std::string format_user_theme(ThemeValues);
// Splits at the first "/" and reads both sides as decimal numbers; empty gives (300, 300).
ThemeValues parse_user_theme(std::string_view);

// The predefined themes in number order: the list ends at the first section without a name.
std::vector<PredefinedTheme> predefined_themes(common::ProfileFile const& theme_file);

// The values of a theme: (300, 300) for no theme, the user theme's registry value for 5702,
// otherwise the section of the theme file named by the number.
ThemeValues theme_values(int theme, common::ProfileFile const& theme_file, common::RegistryStore const&);

// The stored "ColorTheme" number when it names the user theme or one of the predefined ones,
// else no theme.
int validated_theme(int stored, int predefined_count);

// Recolours every pixel of a 16-, 24- or 32-bit bitmap with the theme, except pure magenta;
// palette bitmaps and theme numbers of 0 or below are left as they are.
void recolor(platform::Dib&, int theme, ThemeValues);

} // namespace velmora::skin
