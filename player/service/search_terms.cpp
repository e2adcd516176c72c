#include "player/service/search_terms.h"

#include "common/codepage.h"

#include <array>
#include <cstdio>
#include <functional>

namespace velmora::service {
namespace {

using Step = std::function<std::string(std::string_view)>;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_ascii_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Where the last character of the text starts (0 for an empty text).
std::size_t last_character_start(std::string_view text)
{
    std::size_t at = 0;
    std::size_t last = 0;
    while (at < text.size()) {
        last = at;
        at += common::character_length(text, at);
    }
    return last;
}

bool is_boundary(std::string_view text, std::size_t wanted)
{
    std::size_t at = 0;
    while (at < wanted)
        at += common::character_length(text, at);
    return at == wanted;
}

// A step that would leave nothing of a text leaves it as it was.
std::string keep_some(std::string_view before, std::string after)
{
    if (after.empty() && !before.empty())
        return std::string(before);
    return after;
}

std::string remove_leading(std::string_view text, char c)
{
    std::size_t at = 0;
    while (at < text.size() && text[at] == c)
        ++at;
    return std::string(text.substr(at));
}

std::string remove_trailing(std::string_view text, char c)
{
    while (!text.empty() && text.back() == c && last_character_start(text) == text.size() - 1)
        text.remove_suffix(1);
    return std::string(text);
}

std::string cut_to_limit(std::string text)
{
    text.resize(common::cut_length(text, search_term_limit));
    return text;
}

std::string number_text(char const* format, int number)
{
    char text[16];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// What may stand between a bare track number and the title.
bool is_track_separator(char c)
{
    return c == '.' || c == '-' || c == '_' || c == ')';
}

// The length of a track-number prefix at the start of text, or 0 when it is not one: a dotted
// form ("01. ", "1.") must not be a decimal number ("1.5 Seconds"); a bare number ("01", "1") must
// be followed by a separator, which goes with it ("01 - Title", "07_Title").
std::size_t track_prefix_length(std::string_view text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return 0;
    std::size_t at = prefix.size();
    auto decimal_point
        = [&](std::size_t dot) { return text[dot] == '.' && dot + 1 < text.size() && is_digit(text[dot + 1]); };
    if (prefix.back() == '.' || prefix.back() == ' ')
        return decimal_point(prefix.find('.')) ? 0 : at;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at >= text.size() || !is_track_separator(text[at]) || decimal_point(at))
        return 0;
    ++at;
    while (at < text.size() && text[at] == ' ')
        ++at;
    return at;
}

// Removes a suffix, repeatedly, when it starts on a character boundary and the character before
// it is not one the rule excludes.
std::string remove_suffix(std::string_view text, std::string_view suffix, std::function<bool(char)> const& excluded)
{
    while (text.size() > suffix.size() && text.ends_with(suffix)) {
        std::size_t const at = text.size() - suffix.size();
        if (!is_boundary(text, at) || excluded(text[at - 1]))
            break;
        text.remove_suffix(suffix.size());
    }
    return std::string(text);
}

std::string apply(std::string_view text, std::initializer_list<Step> steps)
{
    std::string result(text);
    for (auto const& step : steps)
        result = keep_some(result, step(result));
    // The service never sees outer spaces (the encoding drops every space); trimming them keeps
    // the terms the search window shows tidy too.
    return cut_to_limit(std::string(common::trim(result)));
}

Step const trailing_dots = [](std::string_view t) { return remove_trailing(t, '.'); };
Step const leading_dots = [](std::string_view t) { return remove_leading(t, '.'); };
Step const trailing_underscores = [](std::string_view t) { return remove_trailing(t, '_'); };
Step const leading_underscores = [](std::string_view t) { return remove_leading(t, '_'); };
Step const edges = [](std::string_view t) { return trim_edges(t); };
Step const track_number = [](std::string_view t) { return remove_track_number(t); };
Step const album_number = [](std::string_view t) { return remove_album_number(t); };
Step const disc_number = [](std::string_view t) { return remove_disc_number(t); };

// The text before the first "♩" (a note some tags end their titles with).
std::string cut_at_note(std::string_view text)
{
    std::string const note = common::from_utf8("\xe2\x99\xa9");
    if (note.empty() || note == "?")
        return std::string(text);
    std::size_t at = 0;
    while (at < text.size()) {
        if (text.substr(at).starts_with(note))
            return std::string(text.substr(0, at));
        at += common::character_length(text, at);
    }
    return std::string(text);
}

bool both_given(SearchPair const& pair)
{
    return !pair.artist.empty() && !pair.title.empty();
}

// The decision both searches share: the cleaned tags, else a split of the one that is given,
// else a split of the file name, else the file name's parts.
SearchPair choose_pair(std::string_view artist, std::string_view title, std::string_view file_name,
    std::string (*cleaning)(std::string_view))
{
    SearchPair cleaned { cleaning(artist), cleaning(title) };
    if (both_given(cleaned))
        return cleaned;
    auto split_cleaned = [&](std::string_view text) -> std::optional<SearchPair> {
        auto const parts = split_text(text);
        if (!parts)
            return std::nullopt;
        SearchPair pair { cleaning(parts->left), cleaning(parts->right) };
        return both_given(pair) ? std::optional(pair) : std::nullopt;
    };
    std::optional<SearchPair> split;
    if (!cleaned.artist.empty())
        split = split_cleaned(artist);
    else if (!cleaned.title.empty())
        split = split_cleaned(title);
    if (!split)
        split = split_cleaned(remove_track_number(file_name));
    if (split)
        return *split;
    // A title without an artist is searched by the title alone (the artist goes as "*****").
    if (cleaned.artist.empty() && !cleaned.title.empty())
        return cleaned;
    auto const parts = file_name_parts(file_name);
    return { parts.left, parts.right };
}

} // namespace

std::string trim_character(std::string_view text, char c)
{
    return remove_trailing(remove_leading(text, c), c);
}

std::string trim_edges(std::string_view text)
{
    return trim_character(trim_character(trim_character(text, ' '), '-'), ' ');
}

std::string remove_track_number(std::string_view text)
{
    static constexpr std::array formats { "%.2d. ", "%d. ", "%.2d.", "%d.", "%d", "%.2d" };
    std::string result(text);
    for (int number = 0; number <= 19; ++number) {
        for (char const* format : formats) {
            std::string const prefix = number_text(format, number);
            while (std::size_t const length = track_prefix_length(result, prefix)) {
                if (length >= result.size())
                    break; // a title of nothing but a number stays
                result.erase(0, length);
            }
        }
    }
    return result;
}

std::string remove_album_number(std::string_view text)
{
    std::string const album = common::from_utf8("\xec\xa7\x91"); // 집
    std::string result(text);
    for (int number = 20; number >= 0; --number)
        for (char const* format : { "%.2d", "%d" }) {
            std::string suffix = number_text(format, number);
            suffix += album;
            result = remove_suffix(result, suffix, is_digit);
        }
    return result;
}

std::string remove_disc_number(std::string_view text)
{
    std::string result(text);
    for (int number = 0; number <= 4; ++number)
        for (char const* format : { "CD %d", "CD%d" })
            result = remove_suffix(result, number_text(format, number), is_ascii_letter);
    return result;
}

std::string remove_bracket(std::string_view text, char open, char close)
{
    std::size_t const opened = common::find_character(text, open);
    if (opened == std::string_view::npos)
        return std::string(text);
    std::size_t const closed = common::find_character(text, close, opened + 1);
    std::string result(text.substr(0, opened));
    if (closed != std::string_view::npos && closed + 1 < text.size())
        result += text.substr(closed + 1);
    return keep_some(text, std::move(result));
}

std::optional<SplitText> split_text(std::string_view text)
{
    for (char separator : { '-', '_', ')', ']' }) {
        std::size_t const at = common::find_character(text, separator);
        if (at != std::string_view::npos)
            return SplitText { std::string(text.substr(0, at)), std::string(text.substr(at + 1)) };
    }
    return std::nullopt;
}

std::string clean(std::string_view text)
{
    return apply(text,
        { trailing_dots, edges, trailing_dots, track_number, track_number, trailing_dots, edges, trailing_dots,
            album_number, trailing_dots, edges, trailing_dots, disc_number, trailing_underscores,
            leading_underscores });
}

std::string clean_fully(std::string_view text)
{
    Step const round_brackets = [](std::string_view t) { return remove_bracket(t, '(', ')'); };
    Step const square_brackets = [](std::string_view t) { return remove_bracket(t, '[', ']'); };
    Step const note = [](std::string_view t) { return cut_at_note(t); };
    return apply(text,
        { round_brackets, square_brackets, trailing_dots, leading_dots, edges, trailing_dots, track_number,
            track_number, leading_dots, trailing_dots, edges, trailing_dots, album_number, trailing_dots, edges,
            trailing_dots, disc_number, trailing_underscores, leading_underscores, note });
}

SplitText file_name_parts(std::string_view name)
{
    std::size_t const at = common::find_character(name, '-');
    std::string_view const left = at == std::string_view::npos ? name : name.substr(0, at);
    std::string_view const right = at == std::string_view::npos ? name : name.substr(at + 1);
    auto part = [](std::string_view text) { return apply(text, { track_number, track_number, album_number, edges }); };
    return { part(left), part(right) };
}

SearchPair word_timed_search_pair(SongTexts const& song)
{
    return choose_pair(song.artist, song.title, song.file_name, clean_fully);
}

SearchPair line_timed_search_pair(SearchPair const& word_timed, std::string_view file_name)
{
    return choose_pair(word_timed.artist, word_timed.title, file_name, clean);
}

} // namespace velmora::service
