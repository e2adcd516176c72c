#pragma once
// Word-timed text ("TQS 2.0" lyrics) and its document.
//
// The text begins with the line "TQS_SYNC 1.0.0.0" (a reader also accepts one "?" before
// it); further header lines follow ("Title=...", "Singer=..."). Every line after the header
// is a run of segments, each written as a begin tag, an end tag and the segment's text:
//   [00:12:500][00:13:020]Hel[00:13:020][00:13:400]lo[00:00:000][00:00:000] [00:13:600]...
// Spaces between words are segments of their own with zero tags. Lines end with "\r\n".
// A "#@" in the last segment of a line marks it as line-ending: its text is not shown, and
// the line's shown text runs on into the next line's (see reduce()).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::lyrics {

struct SyncSegment {
    std::string text;
    std::uint32_t begin { 0 }; // milliseconds
    std::uint32_t end { 0 };
    // False on a line-ending segment marked with "#@". Such a segment's text is the rest of
    // its line without the first three bytes; marked_text keeps the rest whole so that the
    // segment is written back exactly as it was read.
    bool continues { true };
    std::string marked_text;

    bool is_space() const { return begin == 0 && end == 0; }
};

struct SyncLine {
    static constexpr std::size_t max_text = 1023;

    std::vector<SyncSegment> segments;
    int index { 0 }; // position in the document
    std::string text; // the segment texts run together, at most max_text bytes
};

inline constexpr std::string_view word_timed_first_line = "TQS_SYNC 1.0.0.0";

// The text is longer than 19 bytes and begins with "TQS_SYNC 1.0.0.0\r\n", at the first byte
// or after one "?".
bool is_word_timed_text(std::string_view text);

// One timed line: segments start at the line's first "[" that opens two well-formed tags; a
// "[" that does not is part of the segment text. A line without tags has no segments.
SyncLine parse_word_timed_line(std::string_view line);

class SyncDocument {
public:
    static constexpr std::size_t max_lines = 500;
    static constexpr std::size_t max_reduced_text = 65'535;

    // Replaces the content with the parse of text. The header is everything before the first
    // line (after the first) that starts with two word tags; without such a line the document
    // stays empty and the result is false. At most max_lines lines are kept.
    bool parse(std::string_view text);
    void clear();

    bool empty() const { return m_lines.empty(); }
    std::string const& header() const { return m_header; }
    std::span<SyncLine const> lines() const { return m_lines; }

    // The line-timed text shown while the song plays: each line tagged with its first
    // segment's begin time (hundredths cut), its segment texts, "\r\n". A line-ending segment
    // is not shown and its line gets no "\r\n", so the next line's text continues it (and
    // that line's tag is dropped); a line that is only a line-ending segment is not shown at
    // all. Lines that would take the text past max_reduced_text bytes are left out.
    std::string reduce() const;

    // The full word-timed text: the header verbatim, then every line with every segment and
    // "\r\n". A last line that is a single segment beginning with a space is left out. With an
    // offset in milliseconds every non-zero time moves by it (zero tags stay zero; a time that
    // would fall below zero becomes 50 ms). The text is cut to whole lines within 99,999 bytes.
    std::string text(std::optional<std::int32_t> offset_ms = std::nullopt) const;

private:
    std::string m_header;
    std::vector<SyncLine> m_lines;
};

} // namespace velmora::lyrics
