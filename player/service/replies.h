#pragma once
// Parsing the lyrics service's replies. Every parser takes the reply body as text and never
// reads past it; a malformed reply parses to "nothing" or to a bounded value.
//
// Grammar: a search reply starts with a decimal count and "@#". A single song continues with
// its fields and, after the first "\r\n", the lyric text; a list continues with count records
// whose fields each end with "@#". The signature lookup answers "<id>@#HS" or "...@#HF".
// ("@" and "#" are never trail bytes of a double-byte character, so plain byte searches are
// safe in every code page we use.)

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::service {

// Texts of a list record are held in 260-byte buffers by the player: at most 259 bytes.
inline constexpr std::size_t field_limit = 259;

// A reply whose body capacity (the delivery's wParam) is 10 or less, or whose body reads as
// absent, is no reply.
std::optional<std::string_view> accepted_body(std::uintptr_t capacity, char const* body);

// The number before the first "@#" (as C atoi reads it, saturated at the int range); 0 when
// the text has no "@#".
int reply_count(std::string_view);

enum class CountClass {
    Nothing = 0, // 0 or a negative count
    One = 1,
    List = 2, // any larger count
};
CountClass classify_count(int count);

// The lyric of a single-song reply: the text after the first "\r\n" (empty without one).
std::string_view single_reply_lyric(std::string_view);
// The song length of a single word-timed reply: the text between the first and second "@#"
// as mmss or mss, in seconds; 0 for anything else.
int single_reply_length(std::string_view);

// One record of a list reply. Which fields a record has depends on the list's shape.
struct LyricSearchResult {
    std::int32_t song_id { 0 }; // or the artist id of an artist list
    std::string artist;
    std::string title;
    std::string length; // mmss as sent, or as read from a line-timed title
};

enum class ListShape {
    WordTimedSongs, // id, artist, title, length
    LineTimedSongs, // id, artist, title (the length is read from the title)
    Artists, // id, artist
    WordTimedTitles, // id, title, artist, length
    LineTimedTitles, // id, title
};

// At most count records; a record whose first field has no "@#" ends the list, and a list
// shorter than its count yields the records present.
std::vector<LyricSearchResult> parse_list(std::string_view, ListShape);

// "( 03 : 59 )" anywhere in a title (spaces removed first) gives "0359"; otherwise "".
std::string length_from_title(std::string_view title);
// A length text in seconds: 4 characters as mm ss, 3 as m ss, 2 as ss; 0 otherwise.
int length_text_seconds(std::string_view);

enum class LengthRule {
    WithinTwoSeconds, // word-timed lists: no choice unless the nearest is at most 2 s away
    Nearest, // line-timed lists: the nearest, else the first record
};
// The index of the record whose length is nearest to length_seconds (the first of equals).
std::optional<std::size_t> choose_by_length(std::span<LyricSearchResult const>, int length_seconds, LengthRule);

// The song id of a signature lookup reply, when it is usable: greater than 0, found before
// "@#HS" in fewer than 40 bytes, no "@#HF" anywhere, and a body capacity between 1 and 39.
std::optional<std::int32_t> signature_reply_id(std::uintptr_t capacity, std::string_view);

} // namespace velmora::service
