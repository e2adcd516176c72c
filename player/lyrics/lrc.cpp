#include "player/lyrics/lrc.h"

#include "common/codepage.h"
#include "player/lyrics/line_timed_text.h"
#include "player/lyrics/time_tag.h"

#include <algorithm>
#include <optional>

namespace velmora::lyrics {
namespace {

constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}
bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads 1..max_digits digits at text[at]; advances at.
std::optional<std::uint32_t> read_number(
    std::string_view text, std::size_t& at, std::size_t max_digits, std::size_t* digits_read = nullptr)
{
    std::size_t start = at;
    std::uint32_t value = 0;
    while (at < text.size() && is_digit(text[at]) && at - start < max_digits)
        value = value * 10 + static_cast<std::uint32_t>(text[at++] - '0');
    if (at == start)
        return std::nullopt;
    if (digits_read)
        *digits_read = at - start;
    return value;
}

// "m:ss", "mm:ss.x", "mm:ss.xx", "mm:ss.xxx", "mm:ss:xx" (the text between the brackets).
std::optional<std::uint32_t> parse_lrc_time(std::string_view text)
{
    std::size_t at = 0;
    // Our tags hold two digits of minutes, so later times are no tags.
    auto minutes = read_number(text, at, 2);
    if (!minutes || at >= text.size() || text[at++] != ':')
        return std::nullopt;
    // Seconds of 60 or more are no time: normalised, "[99:60.00]" would need a third digit of
    // minutes, which our tags do not hold.
    auto seconds = read_number(text, at, 2);
    if (!seconds || *seconds >= 60)
        return std::nullopt;
    std::uint32_t milliseconds = 0;
    if (at < text.size()) {
        if (text[at] != '.' && text[at] != ':')
            return std::nullopt;
        ++at;
        std::size_t digits = 0;
        auto fraction = read_number(text, at, 3, &digits);
        if (!fraction)
            return std::nullopt;
        milliseconds = *fraction * (digits == 1 ? 100 : digits == 2 ? 10 : 1);
    }
    if (at != text.size())
        return std::nullopt;
    return *minutes * 60000 + *seconds * 1000 + milliseconds;
}

// A tag "<open>inside<close>" at text[at], its inside at most max_inside bytes: the inside and
// the position after the tag.
std::optional<std::pair<std::string_view, std::size_t>> bracketed(
    std::string_view text, std::size_t at, char open, char close, std::size_t max_inside = std::string_view::npos)
{
    if (at >= text.size() || text[at] != open)
        return std::nullopt;
    std::string_view window = text.substr(0, max_inside < text.size() - at ? at + 2 + max_inside : text.size());
    std::size_t end = common::find_character(window, close, at + 1);
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::pair { text.substr(at + 1, end - at - 1), end + 1 };
}

// The longest inside of a word tag: "mm:ss.xxx".
constexpr std::size_t max_word_tag_inside = 9;

std::optional<std::int32_t> parse_offset(std::string_view value)
{
    value = common::trim(value);
    bool negative = false;
    if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    std::size_t at = 0;
    auto number = read_number(value, at, 9);
    if (!number || at != value.size())
        return std::nullopt;
    return negative ? -static_cast<std::int32_t>(*number) : static_cast<std::int32_t>(*number);
}

void parse_words(LrcLine& line)
{
    std::string_view text = line.text;
    std::size_t chunk_start = 0;
    bool in_word = false;
    LrcWord word;
    std::string plain;
    auto close_chunk = [&](std::size_t end) {
        std::string_view chunk = text.substr(chunk_start, end - chunk_start);
        plain += chunk;
        if (in_word) {
            word.text = chunk;
            line.words.push_back(std::move(word));
            word = {};
        } else {
            line.leading = chunk;
        }
    };
    for (std::size_t open = common::find_character(text, '<'); open != std::string_view::npos;
         open = common::find_character(text, '<', open + 1)) {
        auto tag = bracketed(text, open, '<', '>', max_word_tag_inside);
        if (!tag)
            continue;
        auto time = parse_lrc_time(tag->first);
        if (!time)
            continue;
        close_chunk(open);
        in_word = true;
        word.time = *time;
        chunk_start = tag->second;
        open = tag->second - 1;
    }
    if (!in_word)
        return; // no word tags: the text stays as it is
    close_chunk(text.size());
    line.text = std::move(plain);
}

std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r' && text[at] != '\n')
            continue;
        lines.push_back(text.substr(start, at - start));
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

void append_lrc_time(std::string& out, std::uint32_t milliseconds, bool three_digits)
{
    char buffer[32];
    int length = three_digits ? std::snprintf(buffer, sizeof buffer, "%.2u:%.2u.%.3u", milliseconds / 60000,
                     milliseconds / 1000 % 60, milliseconds % 1000)
                              : std::snprintf(buffer, sizeof buffer, "%.2u:%.2u.%.2u", milliseconds / 60000,
                                  milliseconds / 1000 % 60, milliseconds / 10 % 100);
    out.append(buffer, static_cast<std::size_t>(length));
}

struct SegmentSpan {
    std::uint32_t begin;
    std::uint32_t end;
    std::string_view text;
};

// A chunk of enhanced text becomes its leading spaces, one timed segment and its trailing
// spaces; every space is a zero-tagged segment of its own.
void append_chunk(std::string& out, SegmentSpan chunk, bool timed_when_empty)
{
    std::size_t first = chunk.text.find_first_not_of(' ');
    if (first == std::string_view::npos && timed_when_empty)
        chunk.text = {}; // a line of nothing but spaces is an empty line
    std::size_t core_begin = first == std::string_view::npos ? chunk.text.size() : first;
    std::size_t core_end = first == std::string_view::npos ? chunk.text.size() : chunk.text.find_last_not_of(' ') + 1;
    for (std::size_t i = 0; i < core_begin; ++i)
        out += "[00:00:000][00:00:000] ";
    if (core_end > core_begin || timed_when_empty) {
        append_word_tag(out, chunk.begin);
        // Two zero tags mark a space; a word at 0 s that ends there lasts 1 ms instead.
        append_word_tag(out, chunk.begin == 0 && chunk.end == 0 ? 1 : chunk.end);
        out += chunk.text.substr(core_begin, core_end - core_begin);
    }
    for (std::size_t i = core_end; i < chunk.text.size(); ++i)
        out += "[00:00:000][00:00:000] ";
}

bool has_visible_text(std::string_view text)
{
    return text.find_first_not_of(' ') != std::string_view::npos;
}

// When the first timed segment made of an LRC line begins.
std::uint32_t first_timed_begin(LrcLine const& line)
{
    if (line.words.empty() || has_visible_text(line.leading))
        return line.time;
    for (auto const& word : line.words) {
        if (has_visible_text(word.text))
            return word.time;
    }
    return line.time;
}

std::string header_value(std::string_view header, std::string_view key)
{
    std::size_t position = 0;
    while (position < header.size()) {
        std::size_t end = common::find_text(header, "\r\n", position);
        auto line = header.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
        if (line.starts_with(key))
            return std::string(common::trim(line.substr(key.size())));
        if (end == std::string_view::npos)
            break;
        position = end + 2;
    }
    return {};
}

} // namespace

bool LrcDocument::has_word_tags() const
{
    return std::ranges::any_of(lines, [](LrcLine const& line) { return !line.words.empty(); });
}

LrcDocument parse_lrc(std::string_view text)
{
    if (text.starts_with(utf8_byte_order_mark))
        text.remove_prefix(utf8_byte_order_mark.size());
    LrcDocument document;
    std::int32_t offset = 0;
    std::size_t line_text_bytes = 0;
    for (std::string_view raw : split_lines(text)) {
        std::size_t at = raw.find_first_not_of(" \t");
        if (at == std::string_view::npos)
            continue;
        std::vector<std::uint32_t> times;
        while (auto tag = bracketed(raw, at, '[', ']')) {
            auto time = parse_lrc_time(tag->first);
            if (!time)
                break;
            times.push_back(*time);
            at = tag->second;
        }
        if (times.empty()) {
            auto tag = bracketed(raw, at, '[', ']');
            if (!tag)
                continue;
            std::size_t colon = tag->first.find(':');
            if (colon == std::string_view::npos || colon == 0
                || !std::ranges::all_of(tag->first.substr(0, colon), is_letter))
                continue;
            auto key = common::to_lower(tag->first.substr(0, colon));
            auto value = tag->first.substr(colon + 1);
            if (key == "ti")
                document.title = common::trim(value);
            else if (key == "ar")
                document.artist = common::trim(value);
            else if (key == "offset")
                offset = parse_offset(value).value_or(offset);
            continue;
        }
        std::string_view const line_text = raw.substr(at);
        std::size_t const room = std::min(max_lyric_lines - document.lines.size(),
            (max_lyric_text - line_text_bytes) / std::max<std::size_t>(line_text.size(), 1));
        if (times.size() > room)
            times.resize(room);
        line_text_bytes += times.size() * line_text.size();
        for (std::uint32_t time : times) {
            LrcLine line { .time = time, .text = std::string(line_text) };
            parse_words(line);
            // Word tags are written for the line's first time; a repeat of the line (a chorus)
            // sings its words as far after its own time.
            std::int64_t const repeat_shift = std::int64_t { time } - times.front();
            for (auto& word : line.words)
                word.time
                    = static_cast<std::uint32_t>(std::clamp<std::int64_t>(word.time + repeat_shift, 0, UINT32_MAX));
            document.lines.push_back(std::move(line));
        }
    }
    // A positive offset shows the lyrics earlier.
    auto shift = [offset](std::uint32_t time) {
        std::int64_t moved = std::int64_t { time } - offset;
        return moved < 0 ? 0u : moved > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(moved);
    };
    for (auto& line : document.lines) {
        line.time = shift(line.time);
        for (auto& word : line.words)
            word.time = std::min(shift(word.time), max_lrc_time);
    }
    // An offset (or a repeat) may move a line past the last time our tags hold.
    std::erase_if(document.lines, [](LrcLine const& line) { return line.time > max_lrc_time; });
    std::ranges::stable_sort(document.lines, {}, &LrcLine::time);
    return document;
}

bool looks_like_lrc(std::string_view text)
{
    if (text.starts_with(utf8_byte_order_mark))
        text.remove_prefix(utf8_byte_order_mark.size());
    for (std::string_view raw : split_lines(text)) {
        std::size_t at = raw.find_first_not_of(" \t");
        if (at == std::string_view::npos)
            continue;
        if (auto tag = bracketed(raw, at, '[', ']'); tag && parse_lrc_time(tag->first))
            return true;
    }
    return false;
}

std::string lrc_to_lyric_text(LrcDocument const& document)
{
    std::string out;
    if (!document.has_word_tags()) {
        // Our line-timed text cannot end in a bare tag (a last line needs text after its tag),
        // so empty lines at the end are left out.
        auto lines = std::span(document.lines);
        while (!lines.empty() && lines.back().text.empty())
            lines = lines.first(lines.size() - 1);
        for (auto const& line : lines) {
            if (!out.empty())
                out += "\r\n";
            append_line_tag(out, static_cast<std::int32_t>(std::min<std::uint32_t>(line.time / 10, INT32_MAX)));
            out += line.text;
        }
        return out;
    }

    out += word_timed_first_line;
    out += "\r\nTitle=" + document.title + "\r\nSinger=" + document.artist + "\r\n";
    // Lines go in the order of their first timed word, which is what their time is once written.
    std::vector<std::pair<std::uint32_t, std::string>> lines;
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        auto const& line = document.lines[i];
        // A word without a closing tag lasts until the next line begins.
        std::uint32_t line_end = i + 1 < document.lines.size() ? document.lines[i + 1].time : line.time;
        std::string text;
        if (line.words.empty()) {
            append_chunk(text, { line.time, line_end, line.text }, true);
        } else {
            if (!line.leading.empty())
                append_chunk(text, { line.time, line.words.front().time, line.leading }, false);
            for (std::size_t w = 0; w < line.words.size(); ++w) {
                std::uint32_t end
                    = w + 1 < line.words.size() ? line.words[w + 1].time : std::max(line_end, line.words[w].time);
                append_chunk(text, { line.words[w].time, end, line.words[w].text }, false);
            }
        }
        if (text.empty())
            continue; // nothing timed: an empty line here would join the header
        text += "\r\n";
        lines.emplace_back(first_timed_begin(line), std::move(text));
    }
    std::ranges::stable_sort(lines, {}, &std::pair<std::uint32_t, std::string>::first);
    for (auto const& line : lines)
        out += line.second;
    return out;
}

std::string lrc_to_lyric_text(std::string_view lrc)
{
    return lrc_to_lyric_text(parse_lrc(lrc));
}

std::string line_timed_to_lrc(std::span<LyricLine const> lines)
{
    std::string out;
    for (auto const& line : lines) {
        if (!line.text)
            continue;
        if (!out.empty())
            out += '\n';
        out += '[';
        append_lrc_time(out, static_cast<std::uint32_t>(std::max(line.time, 0)) * 10, false);
        out += ']';
        out += *line.text;
    }
    return out;
}

bool has_visible_text(SyncLine const& line)
{
    return std::ranges::any_of(line.segments, [](SyncSegment const& s) { return has_visible_text(s.text); });
}

// One enhanced LRC line: the line tag, then each word's begin tag and text; a word's end tag
// follows it when the next word does not begin right then. Empty when nothing is timed.
std::string enhanced_line(SyncLine const& line)
{
    auto first_timed = std::ranges::find_if(line.segments, [](SyncSegment const& s) { return !s.is_space(); });
    if (first_timed == line.segments.end())
        return {};
    std::string out = "[";
    append_lrc_time(out, first_timed->begin, true);
    out += ']';
    if (!has_visible_text(line))
        return out;
    // The spaces after a word wait until it is known whether the next word starts later (an
    // end tag first) or at once (none).
    std::optional<std::uint32_t> open_end;
    std::string pending_spaces;
    auto close = [&](std::optional<std::uint32_t> next_begin) {
        if (open_end && open_end != next_begin) {
            out += '<';
            append_lrc_time(out, *open_end, true);
            out += '>';
        }
        open_end.reset();
        out += pending_spaces;
        pending_spaces.clear();
    };
    for (auto const& segment : line.segments) {
        std::string const& text = segment.continues ? segment.text : segment.marked_text;
        if (segment.is_space()) {
            pending_spaces += text;
            continue;
        }
        close(segment.begin);
        out += '<';
        append_lrc_time(out, segment.begin, true);
        out += '>';
        out += text;
        open_end = segment.end;
    }
    close(std::nullopt);
    return out;
}

std::string word_timed_to_enhanced_lrc(SyncDocument const& document)
{
    std::vector<std::string> lines;
    std::size_t with_text = 0; // lines up to the last one that has text
    for (auto const& line : document.lines()) {
        if (auto text = enhanced_line(line); !text.empty()) {
            lines.push_back(std::move(text));
            if (has_visible_text(line))
                with_text = lines.size();
        }
    }
    // As in plain LRC, empty lines at the end are left out.
    lines.resize(with_text);
    if (lines.empty())
        return {}; // ID tags alone are no lyrics

    std::string out;
    auto add_id_tag = [&](std::string_view key, std::string const& value) {
        if (!value.empty())
            out += "[" + std::string(key) + ":" + value + "]\n";
    };
    add_id_tag("ti", header_value(document.header(), "Title="));
    add_id_tag("ar", header_value(document.header(), "Singer="));
    for (auto const& line : lines)
        out += line + '\n';
    out.pop_back();
    return out;
}

std::string word_timed_to_line_lrc(SyncDocument const& document)
{
    auto lines = parse_line_timed_text(document.reduce());
    return line_timed_to_lrc(lines);
}

std::string lyric_text_to_lrc(std::string_view text)
{
    if (is_word_timed_text(text)) {
        SyncDocument document;
        document.parse(text);
        return word_timed_to_enhanced_lrc(document);
    }
    return line_timed_to_lrc(parse_line_timed_text(text));
}

} // namespace velmora::lyrics
