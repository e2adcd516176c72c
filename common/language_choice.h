#pragma once
// Which language the player speaks. The user's choice (the key "language" of Info.ini's "MAIN"
// section, a language identifier) comes first; without one, the desktop's locale decides when
// a language file for it is installed; otherwise the installation's language of Verstamp.dll
// stays, as the installer wrote it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::common {

inline constexpr std::string_view language_setting_section = "MAIN";
inline constexpr std::string_view language_setting_key = "language";

class ProfileFile;

// The user's choice in Info.ini ("MAIN"/"language", a decimal identifier); none when absent or
// not a number.
std::optional<std::uint32_t> chosen_language(ProfileFile const& info);

// The primary language identifier of a locale name ("ko_KR.UTF-8" -> 18, "en_GB" -> 9); 0 for
// "C", "POSIX", an empty name or a language without an identifier.
std::uint32_t locale_language(std::string_view locale);

// The locale the desktop asks for messages: LC_ALL, else LC_MESSAGES, else LANG (the first
// that is set and not empty).
std::string desktop_locale();

struct InstalledLanguage {
    std::uint32_t identifier { 0 };
    std::string file_name; // "VELMORA_KOREAN.ini"
    std::string display_name; // the file's own "LANGUAGE"/"name", else its language name
};

// The language files in the directory that name a language of the identifier table, ordered
// by file name.
std::vector<InstalledLanguage> installed_languages(std::filesystem::path const& directory);

// The identifier to set the language texts up with (see above). `chosen` is the user's choice.
std::uint32_t choose_language(
    std::filesystem::path const& directory, std::optional<std::uint32_t> chosen, std::string_view locale);

} // namespace velmora::common
