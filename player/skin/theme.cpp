/*
 * Converts colour themes between their stored forms and ThemeValues, and recolours bitmaps with
 * them. The user theme is stored as a "value1/value2" text, written by format_user_theme and read
 * back by parse_user_theme. Predefined themes come from numbered sections of a profile file:
 * predefined_themes reads them all in order, and theme_values reads a single one. recolor takes
 * those values and passes each distinct pixel colour through apply_theme.
 */
#include "player/skin/theme.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace velmora::skin {
namespace {

// Skips leading spaces and tabs, then reads a decimal int with from_chars, which stops at the
// first non-digit, so " 42abc" gives 42. Text without digits, a leading '+', or a number out of
// int range all give 0.
int leading_number(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    int value = 0;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

} // namespace

std::string format_user_theme(ThemeValues values)
{
    // Any value above hls_scale is written as theme_value_unset, so a part left out reads back as
    // unset; negative values pass through unchanged.
    auto part = [](int value) { return value > hls_scale ? theme_value_unset : value; };
    char text[32]; // room for any two ints, though the values are 0..300
    // %03d pads each part to three digits: for values within hls_scale, (5, 12) gives "005/012".
    std::snprintf(text, sizeof text, "%03d/%03d", part(values.value1), part(values.value2));
    return text;
}

ThemeValues parse_user_theme(std::string_view text)
{
    // Empty text gives a default ThemeValues with both parts theme_value_unset, whereas an
    // unreadable part of a non-empty text becomes 0.
    if (text.empty())
        return {};
    auto slash = text.find('/');
    ThemeValues values;
    values.value1 = leading_number(text.substr(0, slash));
    // Without a slash the whole text is the first value and the second is 0, so "17" gives (17,
    // 0), as does "17/x".
    values.value2 = slash == std::string_view::npos ? 0 : leading_number(text.substr(slash + 1));
    return values;
}

std::vector<PredefinedTheme> predefined_themes(common::ProfileFile const& theme_file)
{
    std::vector<PredefinedTheme> themes;
    // A section without value1 or value2 reads that part as theme_value_unset.
    for (int number = theme_first_predefined; number <= theme_last_predefined; ++number) {
        std::string section = std::to_string(number);
        PredefinedTheme theme { number, theme_file.read_string(section, "engname"),
            theme_file.read_string(section, "korname"),
            { theme_file.read_int(section, "value1", theme_value_unset),
                theme_file.read_int(section, "value2", theme_value_unset) } };
        // The list stops at the first section that has neither name, so a gap in the numbering
        // hides every later theme.
        if (theme.english_name.empty() && theme.korean_name.empty())
            break;
        themes.push_back(std::move(theme));
    }
    return themes;
}

ThemeValues theme_values(int theme, common::ProfileFile const& theme_file, common::RegistryStore const& registry)
{
    // A negative number means no theme; any other number except theme_user is read from its
    // section without a range check.
    if (theme < 0)
        return {};
    if (theme == theme_user)
        return parse_user_theme(registry.read(user_theme_value, ""));
    std::string section = std::to_string(theme);
    return { theme_file.read_int(section, "value1", theme_value_unset),
        theme_file.read_int(section, "value2", theme_value_unset) };
}

int validated_theme(int stored, int predefined_count)
{
    // Accepts theme_user up to theme_user + predefined_count inclusive; anything outside becomes
    // theme_none.
    return stored >= theme_user && stored <= theme_user + predefined_count ? stored : theme_none;
}

void recolor(platform::Dib& dib, int theme, ThemeValues values)
{
    if (theme <= 0 || dib.has_palette() || dib.is_null())
        return;
    // Both parts above hls_scale means neither hue nor saturation changes, so the pixel walk is
    // skipped.
    if (values.value1 > hls_scale && values.value2 > hls_scale)
        return;
    // Skin bitmaps hold few distinct colours; each is converted once.
    std::unordered_map<ColorRef, ColorRef> converted;
    for (int y = 0; y < dib.height(); ++y) {
        for (int x = 0; x < dib.width(); ++x) {
            ColorRef color = dib.pixel(x, y);
            // Magenta is left as it is so the mask colour that cuts window regions survives
            // recolouring.
            if (color == platform::magenta)
                continue;
            // try_emplace inserts a placeholder only for an unseen colour, and the placeholder is
            // replaced at once; later pixels of that colour reuse the stored result.
            auto [entry, inserted] = converted.try_emplace(color, 0);
            if (inserted)
                entry->second = apply_theme(color, theme, values.value1, values.value2);
            dib.set_pixel(x, y, entry->second);
        }
    }
}

} // namespace velmora::skin
