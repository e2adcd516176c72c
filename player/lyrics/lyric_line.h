#pragma once
// One line of the line-timed view of a lyric document.

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::lyrics {

struct LyricLine {
    // The line's text without its time tag; absent for a line whose tag is missing or malformed
    // (such a line keeps its place, so later lines keep their indices).
    std::optional<std::string> text;
    // The following line, filled in when this line becomes current during playback.
    std::optional<std::string> next_text;
    std::int32_t time { 0 }; // hundredths of a second
    std::int32_t next_time { 0 };

    bool has_text() const { return text.has_value(); }
};

} // namespace velmora::lyrics
