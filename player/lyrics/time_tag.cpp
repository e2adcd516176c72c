/*
 * Reads and writes the fixed-width time tags of both lyric forms. Readers first check a tag
 * against a digit pattern with matches and then add up its fields. Writers format the fields
 * through a 64-byte snprintf buffer.
 */
#include "player/lyrics/time_tag.h"

#include <cstdio>

namespace velmora::lyrics {
namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

int digit(char c)
{
    return c - '0';
}

// Matches a pattern where 'd' stands for a decimal digit and every other character for itself.
bool matches(std::string_view text, std::string_view pattern)
{
    // Only the first pattern.size() characters are checked, so text after a tag is allowed.
    if (text.size() < pattern.size())
        return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == 'd' ? !is_digit(text[i]) : text[i] != pattern[i])
            return false;
    }
    return true;
}

constexpr std::string_view line_tag_pattern = "[dd:dd:dd]";
constexpr std::string_view word_tag_pattern = "[dd:dd:ddd]";

template<typename... Values> void append_formatted(std::string& out, char const* format, Values... values)
{
    char buffer[64];
    int length = std::snprintf(buffer, sizeof buffer, format, values...);
    // A failed snprintf appends nothing, and a result longer than the buffer is cut to its 63
    // bytes.
    if (length > 0)
        out.append(buffer,
            static_cast<std::size_t>(length) < sizeof buffer ? static_cast<std::size_t>(length) : sizeof buffer - 1);
}

} // namespace

std::optional<std::int32_t> parse_line_tag(std::string_view text)
{
    if (!matches(text, line_tag_pattern))
        return std::nullopt;
    // For example, "[01:02:03]" gives 1 * 6000 + 2 * 100 + 3 = 6203 hundredths; seconds are not
    // limited to 59.
    return (10 * digit(text[1]) + digit(text[2])) * 6000 + (10 * digit(text[4]) + digit(text[5])) * 100
        + 10 * digit(text[7]) + digit(text[8]);
}

std::optional<std::uint32_t> parse_word_tag(std::string_view text)
{
    if (!matches(text, word_tag_pattern))
        return std::nullopt;
    auto minutes = static_cast<std::uint32_t>(10 * digit(text[1]) + digit(text[2]));
    auto seconds = static_cast<std::uint32_t>(10 * digit(text[4]) + digit(text[5]));
    auto milliseconds = static_cast<std::uint32_t>(100 * digit(text[7]) + 10 * digit(text[8]) + digit(text[9]));
    // For example, "[01:02:345]" gives 60000 + 2000 + 345 = 62345 ms.
    return minutes * 60000 + seconds * 1000 + milliseconds;
}

bool starts_with_word_tag_pair(std::string_view text)
{
    // The second tag is looked for right after the first, word_tag_length bytes in.
    return matches(text, word_tag_pattern) && matches(text.substr(word_tag_length), word_tag_pattern);
}

void append_line_tag(std::string& out, std::int32_t hundredths)
{
    append_formatted(out, "[%.2d:%.2d:%.2d]", hundredths / 6000, (hundredths / 100) % 60, hundredths % 100);
}

void append_word_tag(std::string& out, std::uint32_t milliseconds)
{
    append_formatted(out, "[%.2u:%.2u:%2.3u]", milliseconds / 60000, (milliseconds / 1000) % 60, milliseconds % 1000);
}

void append_line_tag_of_milliseconds(std::string& out, std::uint32_t milliseconds)
{
    // For example, 62345 ms gives "[01:02:34]".
    append_formatted(
        out, "[%.2u:%.2u:%2.2u]", milliseconds / 60000, (milliseconds / 1000) % 60, (milliseconds / 10) % 100);
}

} // namespace velmora::lyrics
