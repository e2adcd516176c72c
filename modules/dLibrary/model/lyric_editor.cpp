/*
 * Turns the lyric editor's text into timed lines and back. leading_tag recognizes a time tag at a
 * line's start and yields its time in hundredths and its length, which parse_editor_text and
 * mark_line use to read or strip the tag, while time_tag writes the tag that mark_line puts in.
 * editor_text_of builds the editor's text from a stored lyric, and marking_text turns the edited
 * text into line-timed text only once every line has a time.
 */
#include "modules/dLibrary/model/lyric_editor.h"

#include "common/text_lines.h"
#include "player/lyrics/line_timed_text.h"
#include "player/lyrics/sync_document.h"

#include <algorithm>
#include <cstdio>

namespace velmora::library {

namespace {

// True only when all count bytes starting at `at` exist and are ASCII digits; a range that runs
// past the end gives false, so callers can probe without checking the length first.
bool digits(std::string_view text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        return false;
    for (std::size_t index = at; index < at + count; ++index)
        if (text[index] < '0' || text[index] > '9')
            return false;
    return true;
}

// No bounds or digit checks: callers confirm the range with digits first.
int number(std::string_view text, std::size_t at, std::size_t count)
{
    int value = 0;
    for (std::size_t index = at; index < at + count; ++index)
        value = value * 10 + (text[index] - '0');
    return value;
}

// hundredths is the tag's time; length is the bytes the tag takes, both brackets included, so
// removing that prefix leaves the line's own text.
struct Tag {
    std::int32_t hundredths;
    std::size_t length;
};

// A leading "[mm:ss:cc]" or "[mm:ss.cc]" (minutes of two digits or more, seconds below 60).
std::optional<Tag> leading_tag(std::string_view line)
{
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    std::size_t minutes = 0;
    // At most five minute digits are taken: 99999 minutes give 599,994,000 hundredths, well inside
    // int32. With a sixth digit, a digit sits where the colon must be and the tag is refused.
    while (digits(line, 1 + minutes, 1) && minutes < 5)
        ++minutes;
    std::size_t const colon = 1 + minutes;
    if (minutes < 2 || colon >= line.size() || line[colon] != ':' || !digits(line, colon + 1, 2))
        return std::nullopt;
    std::size_t const separator = colon + 3;
    if (separator >= line.size() || (line[separator] != ':' && line[separator] != '.')
        || !digits(line, separator + 1, 2) || separator + 3 >= line.size() || line[separator + 3] != ']')
        return std::nullopt;
    int const seconds = number(line, colon + 1, 2);
    if (seconds >= 60)
        return std::nullopt;
    // For "[01:23.45]": 1 minute, 23 seconds and 45 hundredths give 6000 + 2300 + 45 = 8345, and
    // the tag's length is separator 6 + 4 = 10.
    std::int32_t const time = number(line, 1, minutes) * 6000 + seconds * 100 + number(line, separator + 1, 2);
    return Tag { time, separator + 4 };
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string time_tag(std::int32_t hundredths)
{
    // Negative times are written as zero. %.2d pads to two digits without cutting longer ones, so
    // 8345 becomes "[01:23:45]" and 600000 becomes "[100:00:00]".
    hundredths = std::max<std::int32_t>(hundredths, 0);
    char tag[32];
    std::snprintf(tag, sizeof tag, "[%.2d:%.2d:%.2d]", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return tag;
}

std::vector<EditorLine> parse_editor_text(std::string_view text)
{
    std::vector<EditorLine> lines;
    for (std::string_view line : common::text_lines(text)) {
        EditorLine parsed;
        // A line without a readable tag keeps no time, and a malformed tag stays part of its text.
        if (auto const tag = leading_tag(line)) {
            parsed.time = tag->hundredths;
            line.remove_prefix(tag->length);
        }
        parsed.text = std::string(trimmed(line));
        if (!parsed.text.empty())
            lines.push_back(std::move(parsed));
    }
    return lines;
}

std::string editor_text_of(std::string_view lyric)
{
    std::string line_timed;
    if (lyrics::is_word_timed_text(lyric)) {
        lyrics::SyncDocument words;
        // When the word-timed text does not parse, line_timed stays empty and so does the editor's
        // text.
        if (words.parse(lyric))
            line_timed = words.reduce();
    } else {
        line_timed = std::string(lyric);
    }
    std::string text;
    for (std::string_view line : common::text_lines(line_timed)) {
        // Blank lines are dropped, and the kept lines are joined with "\n" whatever breaks the
        // lyric had.
        if (trimmed(line).empty())
            continue;
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

std::string mark_line(std::string_view text, std::size_t line, std::int32_t hundredths)
{
    // Lines are counted over the raw text with blank ones included, unlike parse_editor_text, so
    // line indexes the text lines as the editor shows them.
    auto const lines = common::text_lines(text);
    if (line >= lines.size())
        return std::string(text);
    std::string marked;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        std::string_view content = lines[index];
        if (index == line) {
            // Only a tag that parses is replaced; anything else at the line's start stays after
            // the new tag.
            if (auto const tag = leading_tag(content))
                content.remove_prefix(tag->length);
            marked += time_tag(hundredths);
        }
        marked += content;
        if (index + 1 < lines.size())
            marked += '\n';
    }
    return marked;
}

std::optional<std::string> marking_text(std::string_view editor_text)
{
    auto const lines = parse_editor_text(editor_text);
    if (lines.empty())
        return std::nullopt;
    std::vector<lyrics::LyricLine> timed;
    for (auto const& line : lines) {
        // A single unmarked line makes the whole text unwritable.
        if (!line.time)
            return std::nullopt;
        timed.push_back({ .text = line.text, .time = *line.time });
    }
    return lyrics::write_line_timed_text(timed);
}

} // namespace velmora::library
