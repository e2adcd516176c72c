#pragma once
// The lyric the desktop display follows: its lines, each with the pieces that are sung at their
// own times, read from what the player publishes (a line-timed frame or word-timed text), and
// the two questions the display asks at every frame: which line is current at a play time, and
// how far into it the singing has got.
//
// A line-timed line is one piece that fills over the line's duration (until the next line
// starts; the last line for a time that grows with its length). A word-timed line has one piece
// per timed segment; the untimed segments between words (the spaces) count as sung once the
// word before them is.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::lyricdisplay {

struct TimedPiece {
    std::string text; // UTF-8
    std::int64_t begin_ms { 0 };
    std::int64_t end_ms { 0 };
    bool timed { true }; // false: a space between words, sung with the word before it
};

struct TimedLine {
    std::vector<TimedPiece> pieces;
    std::int64_t start_ms { 0 }; // the first timed piece's begin
    std::int64_t end_ms { 0 }; // when the line is completely sung
    std::string text() const;
};

// How far the singing has got in a line: pieces before `piece` are sung, `piece` is sung by
// `share` (0..1), the rest not yet. piece == pieces.size() means the whole line is sung.
struct SungPart {
    std::size_t piece { 0 };
    double share { 0 };
    bool operator==(SungPart const&) const = default;
};

class LyricTimeline {
public:
    // A line becomes current this long before its first piece, unless the line before it is
    // still being sung.
    static constexpr std::int64_t lead_ms = 300;
    // Bounds that keep a hostile lyric as cheap as a real one.
    static constexpr std::size_t max_lines = 4096;
    static constexpr std::size_t max_pieces = 512; // of one line

    // Line-timed lyrics from the published frame (the shared block's lyric kind 1). Empty when
    // the frame is not well formed.
    static LyricTimeline from_published_frame(std::span<std::uint8_t const> frame);
    // Word-timed lyrics from their text (the shared block's lyric kind 2), in the player's code
    // page. Empty when the text is not word-timed text.
    static LyricTimeline from_word_timed_text(std::string_view text);
    // Lines of plain text (artist and title, a message), shown without times.
    static LyricTimeline from_plain_lines(std::span<std::string const> lines);

    bool empty() const { return m_lines.empty(); }
    std::span<TimedLine const> lines() const { return m_lines; }
    bool timed() const { return m_timed; }

    // The line current at the play time: before the first line the first one (not yet sung),
    // after the last one the last. -1 without lines.
    int line_at(std::int64_t time_ms) const;
    // The sung part of a line at the play time.
    static SungPart sung_part(TimedLine const&, std::int64_t time_ms);

private:
    void finish(); // sorts, fixes times, computes when each line becomes current

    std::vector<TimedLine> m_lines;
    std::vector<std::int64_t> m_current_from; // when each line becomes current
    bool m_timed { false };
};

// How long the last line of a line-timed lyric fills: by its length, within 2 to 8 seconds.
std::int64_t last_line_duration_ms(std::string_view utf8_text);

} // namespace velmora::lyricdisplay
