#pragma once
// Line-timed text ("TQS 1.0" lyrics): lines separated by "\r\n", each a ten-character tag
// "[mm:ss:cc]" followed by the line's text.

#include "player/lyrics/lyric_line.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::lyrics {

// Output of the writers is cut to whole lines that fit in this many bytes.
inline constexpr std::size_t max_text_output = 99'999;

// One line: the tag is looked for at the line's first "["; without a valid tag there the line
// is untimed (time 0, no text). The text is everything after the tag, possibly empty.
LyricLine parse_line_timed_line(std::string_view line);

// Splits at "\r\n" while at least ten bytes remain; the rest counts as a line only when it is
// longer than ten bytes (a bare tag alone is no line).
std::vector<LyricLine> parse_line_timed_text(std::string_view text);

// Writes the lines with "\r\n" between them (none after the last). With an offset in
// milliseconds every time becomes offset / 10 + time; a time that would fall below zero is
// written as 5 (0.05 s). Lines that would take the text past max_text_output bytes are left out.
std::string write_line_timed_text(
    std::span<LyricLine const> lines, std::optional<std::int32_t> offset_ms = std::nullopt);

} // namespace velmora::lyrics
