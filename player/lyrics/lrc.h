#pragma once
// LRC, the lyric form other players read and write, and its conversion to and from ours.
//
// Plain LRC: "[mm:ss.xx]text" lines; a line may carry several time tags
// ("[00:12.00][00:45.00]chorus"); fractions of one, two or three digits (or ":xx"); ID tags
// such as "[ar:...]", "[ti:...]" and "[offset:+/-ms]" (a positive offset shows the lines
// earlier). Enhanced LRC adds word tags inside the text: "[00:12.00]<00:12.00>Hel<00:12.40>lo".
//
// Conversions are exact where the forms overlap: LRC hundredths are our line-timed
// hundredths; three-digit fractions are cut to hundredths for line-timed text and kept whole
// for word-timed text, which we write as enhanced LRC with three-digit fractions.

#include "player/lyrics/lyric_limits.h"
#include "player/lyrics/lyric_line.h"
#include "player/lyrics/sync_document.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::lyrics {

struct LrcWord {
    std::uint32_t time { 0 }; // milliseconds, offset applied
    std::string text; // the text up to the next word tag
};

struct LrcLine {
    std::uint32_t time { 0 }; // milliseconds, offset applied
    std::string text; // without word tags
    std::string leading; // enhanced: text before the first word tag
    std::vector<LrcWord> words;
};

struct LrcDocument {
    std::string title; // [ti:]
    std::string artist; // [ar:]
    std::vector<LrcLine> lines; // one per time tag, in time order (stable)

    bool has_word_tags() const;
};

// A line with several time tags is copied once per tag, so a small text could make a huge
// document; lines past max_lyric_lines, or past max_lyric_text bytes of line text in all, are
// left out.

// The last time our tags hold, "[99:59:999]": a line later than that (moved there by an offset)
// is left out, a word later than that is held there. Time tags with 60 seconds or more
// ("[01:60.00]") are no time tags, like those with three digits of minutes.
inline constexpr std::uint32_t max_lrc_time = 99 * 60'000 + 59 * 1'000 + 999;

LrcDocument parse_lrc(std::string_view text);

// True when the text has at least one LRC time tag at the start of a line and is not one of
// our own forms.
bool looks_like_lrc(std::string_view text);

// LRC to our text: word-timed when any line carries word tags, line-timed otherwise.
std::string lrc_to_lyric_text(LrcDocument const&);
std::string lrc_to_lyric_text(std::string_view lrc);

// Plain LRC ("[mm:ss.xx]text", lines joined by "\n") of line-timed lines; untimed lines
// (those without text) are left out.
std::string line_timed_to_lrc(std::span<LyricLine const>);

// Enhanced LRC of a word-timed document: "[ti:]" and "[ar:]" from the header's "Title=" and
// "Singer=" lines, then one line per line with segments.
std::string word_timed_to_enhanced_lrc(SyncDocument const&);

// Line-level LRC of a word-timed document (its shown lines), for players without word timing.
std::string word_timed_to_line_lrc(SyncDocument const&);

// Either of our forms to LRC: enhanced for word-timed text, plain for line-timed text.
std::string lyric_text_to_lrc(std::string_view text);

} // namespace velmora::lyrics
