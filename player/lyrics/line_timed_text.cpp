/*
 * Reads and writes line-timed text. The text parser cuts at "\r\n" and hands each piece to the
 * line parser, which reads the tag starting at the first '['. The writer rebuilds tags with
 * append_line_tag, optionally shifted, and stops at the output limit.
 */
#include "player/lyrics/line_timed_text.h"

#include "common/codepage.h"
#include "common/trace.h"
#include "player/lyrics/time_tag.h"

namespace velmora::lyrics {
namespace {

constexpr std::string_view line_break = "\r\n";

std::int32_t shifted_time(std::int32_t time, std::int32_t offset_ms)
{
    // The offset is divided by 10, truncating toward zero, then added in 64 bits; example: offset
    // 250, time 1000 gives 1025.
    std::int64_t shifted = std::int64_t { offset_ms } / 10 + time;
    if (shifted < 0) {
        common::trace("TQS 1.0 시작이 0보다 작아서.. 0.05로 일치를 시킨다..\r\n");
        return 5;
    }
    return shifted > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(shifted);
}

} // namespace

LyricLine parse_line_timed_line(std::string_view line)
{
    LyricLine parsed;
    std::size_t open = common::find_character(line, '[');
    if (open == std::string_view::npos)
        return parsed;
    auto tagged = line.substr(open);
    if (auto time = parse_line_tag(tagged)) {
        parsed.time = *time;
        parsed.text = std::string(tagged.substr(line_tag_length));
    }
    return parsed;
}

std::vector<LyricLine> parse_line_timed_text(std::string_view text)
{
    std::vector<LyricLine> lines;
    std::size_t position = 0;
    // Example: in "[00:01:00]a\r\n[00:02:00]" the first line is parsed and the 10-byte rest is
    // dropped as a bare tag.
    while (text.size() - position >= line_tag_length) {
        std::size_t end = common::find_text(text, line_break, position);
        if (end == std::string_view::npos)
            break;
        lines.push_back(parse_line_timed_line(text.substr(position, end - position)));
        position = end + line_break.size();
    }
    auto rest = text.substr(position);
    if (rest.size() > line_tag_length)
        lines.push_back(parse_line_timed_line(rest));
    return lines;
}

std::string write_line_timed_text(std::span<LyricLine const> lines, std::optional<std::int32_t> offset_ms)
{
    std::string out;
    std::string line;
    for (auto const& source : lines) {
        line.clear();
        // Comparing addresses identifies the first element, which gets no leading separator.
        if (&source != &lines.front())
            line += line_break;
        append_line_tag(line, offset_ms ? shifted_time(source.time, *offset_ms) : source.time);
        if (source.text)
            line += *source.text;
        // The separator counts toward the size; the first line that does not fit ends the output,
        // so later shorter lines are not tried.
        if (out.size() + line.size() > max_text_output)
            break;
        out += line;
    }
    return out;
}

} // namespace velmora::lyrics
