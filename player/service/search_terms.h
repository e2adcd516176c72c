#pragma once
// The artist and title the player sends to the lyrics service's searches, made from a song's
// tags or, when they are empty, from its file name. Tags are full of what the catalogue does
// not know: track numbers ("01. Title"), album and disc suffixes ("Artist 3집", "Title CD2"),
// bracketed remarks ("Title (Live)"), "Artist - Title" in one field.
//
// Every routine works on character boundaries of the active code page, so a trail byte of a
// double-byte character is never taken for a bracket, a dash or a digit, and no routine ever
// empties a text: a step that would leave nothing leaves the text as it was. A number prefix
// goes only when a separator follows it ("01. Title", "01 - Title"), so "99 Luftballons" and
// "1979" keep their titles. Results are at most 259 bytes.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::service {

inline constexpr std::size_t search_term_limit = 259;

// Every leading and trailing character c.
std::string trim_character(std::string_view, char c);
// Spaces, then dashes, then spaces again, at both ends.
std::string trim_edges(std::string_view);
// Track numbers 0 to 19 in front ("01. ", "1.", "01 - ", "7_"), each repeated.
std::string remove_track_number(std::string_view);
// Album numbers 20 down to 0 at the end ("3집", "03집").
std::string remove_album_number(std::string_view);
// Disc numbers 0 to 4 at the end ("CD 2", "CD2").
std::string remove_disc_number(std::string_view);
// The first open character and what it encloses: the text after the close character takes its
// place, or, with no close character or nothing after it, the text ends before the open one.
std::string remove_bracket(std::string_view, char open, char close);

struct SplitText {
    std::string left;
    std::string right;
};
// At the first "-", else the first "_", else the first ")", else the first "]"; nothing when
// the text has none of them.
std::optional<SplitText> split_text(std::string_view);

// The light cleaning of the line-timed search terms.
std::string clean(std::string_view);
// The full cleaning of the word-timed search terms: brackets and a "♩" tail go too.
std::string clean_fully(std::string_view);
// A file name "NN Artist - Title" as artist and title: the parts around the first "-" (both the
// whole name without one), without track and album numbers, trimmed.
SplitText file_name_parts(std::string_view name);

// What the song offers for its search terms.
struct SongTexts {
    std::string artist; // from the tags; may be empty
    std::string title;
    std::string file_name; // the file's name without folder and extension
};

struct SearchPair {
    std::string artist;
    std::string title;
    bool operator==(SearchPair const&) const = default;
};

// The word-timed search's artist and title: the tags cleaned fully; with one of them empty, the
// other split; with both empty or no split, the file name split, then its parts.
SearchPair word_timed_search_pair(SongTexts const&);
// The line-timed search's: the word-timed search's terms cleaned lightly, with the same
// fallbacks.
SearchPair line_timed_search_pair(SearchPair const& word_timed, std::string_view file_name);

} // namespace velmora::service
