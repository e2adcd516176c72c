#pragma once
// The lyric editor's text: one lyric line per text line, each with a time tag "[mm:ss:cc]"
// once it has been marked (LRC's "[mm:ss.cc]" is read too). The user marks a line while the
// song plays: the line gets the play time. What manual marking writes into the song file is
// the line-timed text of the edited lines, and only when every line with text has its time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::library {

struct EditorLine {
    std::optional<std::int32_t> time; // hundredths of a second; none before it is marked
    std::string text;
    friend bool operator==(EditorLine const&, EditorLine const&) = default;
};

// The lines of the editor's text (line breaks "\r\n", "\n" or "\r"). Lines that are blank
// after their tag are left out.
std::vector<EditorLine> parse_editor_text(std::string_view text);

// The editor's text for a song's lyric: line-timed text as it is, word-timed text reduced to
// its lines, anything else line by line without times. Lines are joined with "\n".
std::string editor_text_of(std::string_view lyric);

// The text with line `line` (0-based, counting every text line) tagged with the time: its old
// tag is replaced. A line beyond the text changes nothing.
std::string mark_line(std::string_view text, std::size_t line, std::int32_t hundredths);

// "[mm:ss:cc]"; minutes beyond 99 keep their digits.
std::string time_tag(std::int32_t hundredths);

// The line-timed text manual marking writes: none when a line with text has no time, or when
// there is no line at all.
std::optional<std::string> marking_text(std::string_view editor_text);

} // namespace velmora::library
