/*
 * Picks the interface language identifier and lists the language files present. choose_language
 * returns an identifier stored in the profile, else the desktop locale's language when its file is
 * installed, else the identifier in the local version file. installed_languages scans the
 * directory for "VELMORA_*.ini" files, maps each to an ISLANG identifier and takes its display
 * name from the file's LANGUAGE section.
 */
#include "common/language_choice.h"

#include "common/language.h"
#include "common/local_version.h"
#include "common/profile.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <system_error>

namespace velmora::common {

namespace {

constexpr std::string_view file_prefix = "VELMORA_";
constexpr std::string_view file_suffix = ".ini";
constexpr std::string_view islang_prefix = "ISLANG";

// Two-letter language codes and the primary language identifiers of the identifier table.
struct LocaleRow {
    std::string_view code;
    std::uint32_t identifier;
};
// The table is searched linearly. Several codes share one identifier: "he" and "iw" map to 13, and
// "nb", "nn" and "no" map to 20.
constexpr LocaleRow locale_rows[] = {
    { "af", 54 },
    { "ar", 1 },
    { "be", 35 },
    { "bg", 2 },
    { "ca", 3 },
    { "cs", 5 },
    { "da", 6 },
    { "de", 7 },
    { "el", 8 },
    { "en", 9 },
    { "es", 10 },
    { "et", 37 },
    { "eu", 45 },
    { "fa", 41 },
    { "fi", 11 },
    { "fo", 56 },
    { "fr", 12 },
    { "he", 13 },
    { "hr", 26 },
    { "hu", 14 },
    { "id", 33 },
    { "is", 15 },
    { "it", 16 },
    { "iw", 13 },
    { "ja", 17 },
    { "ko", 18 },
    { "lt", 39 },
    { "lv", 38 },
    { "nb", 20 },
    { "nl", 19 },
    { "nn", 20 },
    { "no", 20 },
    { "pl", 21 },
    { "pt", 22 },
    { "ro", 24 },
    { "ru", 25 },
    { "sk", 27 },
    { "sl", 36 },
    { "sq", 28 },
    { "sv", 29 },
    { "th", 30 },
    { "tr", 31 },
    { "uk", 34 },
    { "vi", 42 },
    { "zh", 4 },
};

// The file a language's texts would come from, as the language table names it.
std::string file_name_of(std::uint32_t identifier)
{
    // The file name comes from the same rule LanguageTable::set_up_identifier uses, so the two
    // cannot disagree.
    LanguageTable table;
    table.set_up_identifier(identifier);
    return table.file_name();
}

bool installed(std::filesystem::path const& directory, std::uint32_t identifier)
{
    // Without this check an unknown identifier would leave the bare base name "VELMORA" as the
    // file name, and a file by that name would count.
    if (islang_name(identifier).empty())
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file(directory / file_name_of(identifier), error);
}

} // namespace

std::optional<std::uint32_t> chosen_language(ProfileFile const& info)
{
    auto const text = info.find(language_setting_section, language_setting_key);
    std::uint32_t identifier = 0;
    // The whole text must be digits: "18" gives 18, while "", " 18", "18x" and "-1" give none.
    if (!text || text->empty()
        || std::from_chars(text->data(), text->data() + text->size(), identifier).ptr != text->data() + text->size())
        return std::nullopt;
    return identifier;
}

std::uint32_t locale_language(std::string_view locale)
{
    // "ko_KR.UTF-8" becomes "ko". "C" becomes "c", which matches no row and gives 0.
    std::string code(locale.substr(0, locale.find_first_of("_.@")));
    std::ranges::transform(code, code.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (auto const& row : locale_rows)
        if (row.code == code)
            return row.identifier;
    return 0;
}

std::string desktop_locale()
{
    // LC_ALL overrides LC_MESSAGES, which overrides LANG; empty values are skipped.
    for (char const* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (char const* value = std::getenv(variable); value && *value)
            return value;
    return {};
}

std::vector<InstalledLanguage> installed_languages(std::filesystem::path const& directory)
{
    std::vector<InstalledLanguage> languages;
    std::error_code error;
    // A directory that cannot be opened reports through error and yields an empty list instead of
    // throwing.
    for (auto const& entry : std::filesystem::directory_iterator(directory, error)) {
        std::string const name = entry.path().filename().string();
        if (!name.starts_with(file_prefix) || !name.ends_with(file_suffix) || !entry.is_regular_file(error))
            continue;
        // "VELMORA_KOREAN.ini" holds the texts of "ISLANG_KOREAN".
        std::size_t const start = file_prefix.size() - 1; // the "_" stays with the language name
        // "VELMORA_KOREAN.ini" (18 bytes) has start 7 and length 18 - 4 - 7 = 7, giving "_KOREAN",
        // which looks up "ISLANG_KOREAN".
        std::string_view const language
            = std::string_view(name).substr(start, name.size() - file_suffix.size() - start);
        auto const identifier = islang_identifier(std::string(islang_prefix) + std::string(language));
        if (!identifier)
            continue;
        auto const file = ProfileFile::load(entry.path());
        std::string display = file.read_string("LANGUAGE", "name");
        if (display.empty())
            display = std::string(language.substr(1));
        languages.push_back({ *identifier, name, std::move(display) });
    }
    // Sorting by file name makes the order independent of the order of directory entries.
    std::ranges::sort(languages, {}, &InstalledLanguage::file_name);
    return languages;
}

std::uint32_t choose_language(
    std::filesystem::path const& directory, std::optional<std::uint32_t> chosen, std::string_view locale)
{
    // A stored choice wins even when its file is not installed.
    if (chosen)
        return *chosen;
    // Locale 0 and languages with no file fall through to the version file.
    if (std::uint32_t const from_locale = locale_language(locale); from_locale && installed(directory, from_locale))
        return from_locale;
    return static_cast<std::uint32_t>(read_local_version(local_version_path(directory)).language_identifier);
}

} // namespace velmora::common
