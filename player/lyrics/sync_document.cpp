/*
 * Parses word-timed lyrics into a header and lines of timed segments, and writes them back either
 * in full, optionally with shifted times, or reduced to line-timed text for display. parse splits
 * the text at "\r\n", keeps everything before the first timed line as header and hands each later
 * line to parse_word_timed_line. reduce and text then walk the same lines, and both stop at the
 * first line that would overrun their byte limit. Line-ending segments keep two texts, so that
 * reduce can hide them while text restores them unchanged.
 */
#include "player/lyrics/sync_document.h"

#include "common/codepage.h"
#include "player/lyrics/line_timed_text.h"
#include "player/lyrics/time_tag.h"

#include <algorithm>

namespace velmora::lyrics {
namespace {

constexpr std::string_view line_break = "\r\n";
constexpr std::string_view line_end_marker = "#@";
// Bytes dropped from the front of a line-ending segment's text.
constexpr std::size_t line_end_prefix = 3;
// A word-timed time that an offset would take below zero.
constexpr std::uint32_t earliest_shifted_time = 50;

// The first "[" at or after from that opens two word tags.
std::size_t find_tag_pair(std::string_view line, std::size_t from)
{
    // A "[" that does not open two well-formed tags is skipped and stays in the text of the
    // segment before it.
    for (std::size_t open = common::find_character(line, '[', from); open != std::string_view::npos;
         open = common::find_character(line, '[', open + 1)) {
        if (starts_with_word_tag_pair(line.substr(open)))
            return open;
    }
    return std::string_view::npos;
}

void append_to_line_text(SyncLine& line, std::string_view text)
{
    // room is what is left of max_text; a text that does not fit is shortened to the length
    // common::cut_length gives for room.
    std::size_t room = SyncLine::max_text - line.text.size();
    line.text += text.substr(0, text.size() <= room ? text.size() : common::cut_length(text, room));
}

std::uint32_t shifted(std::uint32_t time, std::int32_t offset_ms)
{
    // Zero tags mark space segments and must stay zero so that they still read as spaces.
    if (time == 0)
        return 0;
    std::int64_t moved = std::int64_t { time } + offset_ms;
    // For example, a time of 300 with an offset of -500 gives -200, which becomes 50.
    if (moved < 0)
        return earliest_shifted_time;
    return moved > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(moved);
}

bool is_single_space_segment_line(SyncLine const& line)
{
    return line.segments.size() == 1 && line.segments.front().text.starts_with(' ');
}

} // namespace

bool is_word_timed_text(std::string_view text)
{
    if (text.size() <= 19)
        return false;
    if (text.front() == '?')
        text.remove_prefix(1);
    return text.starts_with(word_timed_first_line) && text.substr(word_timed_first_line.size()).starts_with(line_break);
}

SyncLine parse_word_timed_line(std::string_view line)
{
    SyncLine parsed;
    std::size_t open = find_tag_pair(line, 0);
    while (open != std::string_view::npos) {
        SyncSegment segment;
        // Both dereferences hold because find_tag_pair only answers positions where two tags
        // parse.
        segment.begin = *parse_word_tag(line.substr(open));
        segment.end = *parse_word_tag(line.substr(open + word_tag_length));
        std::size_t text_start = open + word_tag_pair_length;
        std::size_t next = find_tag_pair(line, text_start);
        if (next != std::string_view::npos) {
            segment.text = line.substr(text_start, next - text_start);
            append_to_line_text(parsed, segment.text);
        } else {
            auto rest = line.substr(text_start);
            // Only a line's last segment can be line-ending; its shown text loses line_end_prefix
            // bytes, while the line's text takes the whole rest.
            if (common::find_text(rest, line_end_marker) != std::string_view::npos) {
                segment.text = rest.substr(std::min(line_end_prefix, rest.size()));
                segment.marked_text = rest;
                segment.continues = false;
            } else {
                segment.text = rest;
            }
            append_to_line_text(parsed, rest);
        }
        parsed.segments.push_back(std::move(segment));
        open = next;
    }
    return parsed;
}

void SyncDocument::clear()
{
    m_header.clear();
    m_lines.clear();
}

bool SyncDocument::parse(std::string_view text)
{
    clear();
    // The first line is the header's own; timed lines are looked for from the second on.
    std::size_t first_break = common::find_text(text, line_break);
    if (first_break == std::string_view::npos)
        return false;
    std::size_t start = first_break + line_break.size();
    // Lines are skipped until one starts with a tag pair; running out of line breaks first leaves
    // the document empty and fails.
    while (!starts_with_word_tag_pair(text.substr(start))) {
        std::size_t next = common::find_text(text, line_break, start);
        if (next == std::string_view::npos)
            return false;
        start = next + line_break.size();
    }
    m_header = text.substr(0, start);

    auto append = [&](std::string_view line) {
        m_lines.push_back(parse_word_timed_line(line));
        m_lines.back().index = static_cast<int>(m_lines.size() - 1);
    };
    std::size_t position = start;
    // Each pass takes one line up to the next "\r\n". The loop stops at max_lines, when fewer
    // bytes than one tag pair remain, or when no break is left.
    while (m_lines.size() < max_lines && text.size() - position >= word_tag_pair_length) {
        std::size_t end = common::find_text(text, line_break, position);
        if (end == std::string_view::npos)
            break;
        append(text.substr(position, end - position));
        position = end + line_break.size();
    }
    auto rest = text.substr(position);
    // An unterminated last line is kept only when it is longer than a tag pair plus one byte.
    if (m_lines.size() < max_lines && rest.size() > word_tag_pair_length + 1)
        append(rest);
    return true;
}

std::string SyncDocument::reduce() const
{
    std::string out;
    std::string piece;
    bool continues_previous = false;
    for (auto const& line : m_lines) {
        piece.clear();
        bool ends_without_break = false;
        for (std::size_t i = 0; i < line.segments.size(); ++i) {
            auto const& segment = line.segments[i];
            // Segments after a line-ending one are not shown, and the line gets no break.
            if (!segment.continues) {
                ends_without_break = true;
                break;
            }
            // A line that continues the one before gets no tag. For example, a line ending in "#@"
            // gives "[00:12:50]Hel", and the next line's "lo\r\n" follows it directly.
            if (i == 0 && !continues_previous)
                append_line_tag_of_milliseconds(piece, segment.begin);
            piece += segment.text;
        }
        if (!ends_without_break)
            piece += line_break;
        if (out.size() + piece.size() > max_reduced_text)
            break;
        out += piece;
        // A line that shows nothing passes on whatever the line before it left open.
        continues_previous = ends_without_break && (continues_previous || !piece.empty());
    }
    return out;
}

std::string SyncDocument::text(std::optional<std::int32_t> offset_ms) const
{
    std::string out(m_header, 0, common::cut_length(m_header, max_text_output));
    std::size_t count = m_lines.size();
    if (count > 0 && is_single_space_segment_line(m_lines.back()))
        --count;
    std::string piece;
    for (std::size_t i = 0; i < count; ++i) {
        piece.clear();
        for (auto const& segment : m_lines[i].segments) {
            append_word_tag(piece, offset_ms ? shifted(segment.begin, *offset_ms) : segment.begin);
            append_word_tag(piece, offset_ms ? shifted(segment.end, *offset_ms) : segment.end);
            // marked_text restores a line-ending segment exactly as it was read, with the marker
            // and the dropped bytes.
            piece += segment.continues ? segment.text : segment.marked_text;
        }
        piece += line_break;
        if (out.size() + piece.size() > max_text_output)
            break;
        out += piece;
    }
    return out;
}

} // namespace velmora::lyrics
