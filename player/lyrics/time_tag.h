#pragma once
// The time tags of the two lyric text forms.
//
// Line-timed text: "[mm:ss:cc]" (ten characters), minutes, seconds and hundredths; times are
// hundredths of a second. Word-timed text: "[mm:ss:mmm]" (eleven characters), minutes,
// seconds and milliseconds; times are milliseconds. Readers accept exactly two digits for
// minutes, so a writer's three-digit minutes (100 minutes and more) read back as untimed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::lyrics {

inline constexpr std::size_t line_tag_length = 10;
inline constexpr std::size_t word_tag_length = 11;
inline constexpr std::size_t word_tag_pair_length = 2 * word_tag_length;

// The time of a "[dd:dd:dd]" tag at the start of text, in hundredths; nullopt when text does
// not start with one.
std::optional<std::int32_t> parse_line_tag(std::string_view text);

// The time of a "[dd:dd:ddd]" tag at the start of text, in milliseconds.
std::optional<std::uint32_t> parse_word_tag(std::string_view text);

// True when text starts with two word tags (begin and end of a segment).
bool starts_with_word_tag_pair(std::string_view text);

// "[%.2d:%.2d:%.2d]" of t / 6000, (t / 100) mod 60, t mod 100 (t in hundredths).
void append_line_tag(std::string& out, std::int32_t hundredths);

// "[%.2d:%.2d:%2.3d]" of ms / 60000, (ms / 1000) mod 60, ms mod 1000.
void append_word_tag(std::string& out, std::uint32_t milliseconds);

// The line tag of a word-timed time: "[%.2d:%.2d:%2.2d]" of ms / 60000, (ms / 1000) mod 60
// and (ms / 10) mod 100 (the hundredths are cut, not rounded).
void append_line_tag_of_milliseconds(std::string& out, std::uint32_t milliseconds);

} // namespace velmora::lyrics
