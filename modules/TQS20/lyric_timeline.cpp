/*
 * Builds the lyric timeline from three sources: line-timed published frames, word-timed text
 * parsed by the sync document, or plain lines without times. Each builder caps lines, pieces and
 * bytes, turns the text into UTF-8 and then calls finish. finish derives each line's start and end
 * from its timed pieces, sorts the lines by start, and fills m_current_from, which line_at
 * binary-searches. sung_part walks one line's pieces to find the piece being sung and how far into
 * it the singing has got.
 */
#include "modules/TQS20/lyric_timeline.h"

#include "common/codepage.h"
#include "player/lyrics/published_block.h"
#include "player/lyrics/sync_document.h"

#include <algorithm>
#include <limits>

namespace velmora::lyricdisplay {
namespace {

// A day: no song is longer, and times from a damaged lyric stay small enough to add up.
constexpr std::int64_t max_time_ms = 24LL * 60 * 60 * 1000;
// Each line's text is cut to this many UTF-8 bytes, at the length common::cut_length gives.
constexpr std::size_t max_line_bytes = 4096;

// Negative or oversized times from a damaged lyric are pulled into 0..a day, so sums such as begin
// plus the last line's duration stay in range.
std::int64_t bounded_time(std::int64_t ms)
{
    return std::clamp<std::int64_t>(ms, 0, max_time_ms);
}

} // namespace

std::string TimedLine::text() const
{
    std::string joined;
    for (auto const& piece : pieces)
        joined += piece.text;
    return joined;
}

std::int64_t last_line_duration_ms(std::string_view utf8_text)
{
    // About a fifth of a second per character, counted as UTF-8 lead bytes.
    auto const characters = std::ranges::count_if(utf8_text, [](char byte) { return (byte & 0xC0) != 0x80; });
    // Bytes that are not continuation bytes (10xxxxxx) count as characters. For example, 5
    // characters give 1000 ms, raised to 2000; 50 characters give 10000 ms, lowered to 8000.
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(characters) * 200, 2000, 8000);
}

LyricTimeline LyricTimeline::from_published_frame(std::span<std::uint8_t const> frame)
{
    LyricTimeline timeline;
    auto const read = lyrics::read_published_frame(frame);
    if (!read)
        return timeline;
    for (auto const& published : *read) {
        if (timeline.m_lines.size() == max_lines)
            break;
        TimedLine line;
        auto text = common::from_utf16(published.text, common::CodePage::Utf8);
        if (text.size() > max_line_bytes)
            text.resize(common::cut_length(text, max_line_bytes, common::CodePage::Utf8));
        // The published time is multiplied by ten to get milliseconds: 1234 becomes 12340.
        auto const begin = bounded_time(std::int64_t { published.time } * 10);
        line.pieces.push_back({ std::move(text), begin, begin, true });
        timeline.m_lines.push_back(std::move(line));
    }
    timeline.m_timed = true;
    // A line fills until the next one begins.
    std::ranges::stable_sort(timeline.m_lines, {}, [](TimedLine const& line) { return line.pieces[0].begin_ms; });
    for (std::size_t i = 0; i < timeline.m_lines.size(); ++i) {
        auto& piece = timeline.m_lines[i].pieces[0];
        // This runs after the sort, so a line's end is the next line's begin: begins of 1000 and
        // 4000 give the first line an end of 4000.
        piece.end_ms = i + 1 < timeline.m_lines.size() ? timeline.m_lines[i + 1].pieces[0].begin_ms
                                                       : piece.begin_ms + last_line_duration_ms(piece.text);
    }
    timeline.finish();
    return timeline;
}

LyricTimeline LyricTimeline::from_word_timed_text(std::string_view text)
{
    LyricTimeline timeline;
    lyrics::SyncDocument document;
    if (!document.parse(text))
        return timeline;
    for (auto const& sync_line : document.lines()) {
        if (timeline.m_lines.size() == max_lines)
            break;
        TimedLine line;
        std::size_t bytes = 0;
        for (auto const& segment : sync_line.segments) {
            // A line-ending mark is not shown.
            if (!segment.continues || line.pieces.size() == max_pieces || bytes >= max_line_bytes)
                continue;
            // Once a line holds max_pieces pieces or its byte budget is spent, its later segments
            // are dropped.
            auto piece_text = common::to_utf8(segment.text);
            // Only the bytes left in the line's budget are kept: with 4000 bytes used, a 200-byte
            // piece is cut to at most 96.
            if (piece_text.size() > max_line_bytes - bytes)
                piece_text.resize(common::cut_length(piece_text, max_line_bytes - bytes, common::CodePage::Utf8));
            bytes += piece_text.size();
            // Spaces are untimed pieces with zero times; sung_part counts them with the word
            // before them.
            if (segment.is_space()) {
                line.pieces.push_back({ std::move(piece_text), 0, 0, false });
                continue;
            }
            auto const begin = bounded_time(segment.begin);
            // The end is kept at or after the begin, so a segment whose end comes before its begin
            // becomes a piece without duration.
            line.pieces.push_back({ std::move(piece_text), begin, std::max(begin, bounded_time(segment.end)), true });
        }
        bool const has_timed = std::ranges::any_of(line.pieces, &TimedPiece::timed);
        // A line is kept only if it has a timed piece and some text.
        if (has_timed && !line.text().empty())
            timeline.m_lines.push_back(std::move(line));
    }
    timeline.m_timed = true;
    timeline.finish();
    return timeline;
}

LyricTimeline LyricTimeline::from_plain_lines(std::span<std::string const> lines)
{
    LyricTimeline timeline;
    for (auto const& text : lines) {
        // Empty strings are skipped and do not use up one of the max_lines places.
        if (text.empty() || timeline.m_lines.size() == max_lines)
            continue;
        TimedLine line;
        line.pieces.push_back(
            { text.substr(0, common::cut_length(text, max_line_bytes, common::CodePage::Utf8)), 0, 0, false });
        timeline.m_lines.push_back(std::move(line));
    }
    timeline.finish();
    return timeline;
}

void LyricTimeline::finish()
{
    for (auto& line : m_lines) {
        auto const first = std::ranges::find_if(line.pieces, &TimedPiece::timed);
        // A line without timed pieces (a plain line) starts and ends at 0.
        line.start_ms = first == line.pieces.end() ? 0 : first->begin_ms;
        line.end_ms = line.start_ms;
        for (auto const& piece : line.pieces)
            if (piece.timed)
                line.end_ms = std::max(line.end_ms, piece.end_ms);
    }
    // Word-timed lines in the order they are sung (a damaged lyric may list them otherwise).
    std::ranges::stable_sort(m_lines, {}, &TimedLine::start_ms);
    m_current_from.clear();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        std::int64_t const start = m_lines[i].start_ms;
        if (i == 0) {
            // The first line is current from the lowest time, so any earlier time maps to it.
            m_current_from.push_back(std::numeric_limits<std::int64_t>::min());
            continue;
        }
        // Early by the lead, but not before the line before it is sung, and never later than
        // its own start.
        std::int64_t const previous_end = m_lines[i - 1].end_ms;
        // Example: start 5200, lead 300, previous end 5000 gives max(5000, 4900), which is 5000.
        // With a previous end of 4000 it gives 4900, and min keeps it at or before 5200.
        std::int64_t const from = std::min(start, std::max(previous_end, start - lead_ms));
        // Keeps m_current_from non-decreasing, which upper_bound in line_at needs.
        m_current_from.push_back(std::max(from, m_current_from.back()));
    }
}

int LyricTimeline::line_at(std::int64_t time_ms) const
{
    if (m_lines.empty())
        return -1;
    // An untimed timeline always shows its first line.
    if (!m_timed)
        return 0;
    // upper_bound finds the first line that becomes current after the time. The line before it is
    // the last one current at or before the time, held at 0 or above.
    auto const after = std::ranges::upper_bound(m_current_from, time_ms);
    return static_cast<int>(std::max<std::ptrdiff_t>(after - m_current_from.begin() - 1, 0));
}

SungPart LyricTimeline::sung_part(TimedLine const& line, std::int64_t time_ms)
{
    SungPart sung;
    for (; sung.piece < line.pieces.size(); ++sung.piece) {
        auto const& piece = line.pieces[sung.piece];
        if (!piece.timed) {
            // A space is sung with the word before it; one that opens the line with the first word.
            if (sung.piece == 0 && time_ms < line.start_ms)
                return sung;
            continue;
        }
        // A piece with a duration that has ended is fully sung, so the walk moves past it.
        if (time_ms >= piece.end_ms && piece.end_ms > piece.begin_ms)
            continue;
        // The first piece that has not begun stops the walk with share 0.
        if (time_ms < piece.begin_ms)
            return sung;
        if (piece.end_ms <= piece.begin_ms) {
            // A piece without duration is sung the moment it begins.
            continue;
        }
        // Example: begin 1000, end 1500 and time 1200 give a share of 200/500 = 0.4.
        sung.share = static_cast<double>(time_ms - piece.begin_ms) / static_cast<double>(piece.end_ms - piece.begin_ms);
        return sung;
    }
    // Every piece is sung, so piece equals the number of pieces.
    return sung;
}

} // namespace velmora::lyricdisplay
