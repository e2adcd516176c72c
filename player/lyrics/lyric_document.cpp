/*
 * Keeps the loaded lyric as line-timed lines with a parallel vector of their times, plus the
 * parsed word-timed document when the source was word-timed. load() fills these through
 * take_lines(), which also resets the current index. During playback advance() and seek() move
 * that index against a due limit derived from the play time, and advance() tells the owner window
 * synchronously, passing a pointer into m_lines.
 */
#include "player/lyrics/lyric_document.h"

#include "common/messages.h"
#include "player/lyrics/line_timed_text.h"

namespace velmora::lyrics {
namespace {

// Turns play time in milliseconds into the latest line time, in hundredths, that counts as due:
// 12,345 ms gives 1,234 + 30 = 1,264, so a line at 1,260 is due.
std::int64_t due_limit(std::uint32_t play_time_ms)
{
    return std::int64_t { play_time_ms } / 10 + LyricDocument::lead_hundredths;
}

} // namespace

// Rebuilds m_line_times in line order, so line_time(i) matches lines()[i].
void LyricDocument::take_lines(std::vector<LyricLine> lines)
{
    m_lines = std::move(lines);
    m_line_times.clear();
    m_line_times.reserve(m_lines.size());
    for (auto const& line : m_lines)
        m_line_times.push_back(static_cast<std::uint32_t>(line.time));
    m_current_index = 0;
}

bool LyricDocument::load(platform::WindowHandle owner, std::optional<std::string_view> text, std::string_view song_key)
{
    clear_all();
    m_owner = owner;
    m_song_key = song_key.size() <= max_song_key ? std::string(song_key) : std::string();
    if (!text)
        return false;

    // When the reduced text yields no lines, the sync document is cleared too, leaving the kind
    // Empty.
    if (is_word_timed_text(*text)) {
        m_sync.parse(*text);
        auto lines = parse_line_timed_text(m_sync.reduce());
        if (lines.empty()) {
            m_sync.clear();
            return false;
        }
        take_lines(std::move(lines));
        m_kind = LyricKind::WordTimed;
        return true;
    }
    auto lines = parse_line_timed_text(*text);
    if (lines.empty())
        return false;
    take_lines(std::move(lines));
    m_kind = LyricKind::LineTimed;
    return true;
}

// Only the times go: lines() stays filled while line_time() answers 0 for every index.
void LyricDocument::clear_line_times()
{
    m_line_times.clear();
}

void LyricDocument::clear_all()
{
    m_lines.clear();
    m_line_times.clear();
    m_sync.clear();
    m_kind = LyricKind::Empty;
}

std::optional<std::string> LyricDocument::text() const
{
    std::string written;
    switch (m_kind) {
    case LyricKind::Empty:
        return std::nullopt;
    case LyricKind::LineTimed:
        written = write_line_timed_text(m_lines);
        break;
    case LyricKind::WordTimed:
        written = m_sync.text();
        break;
    }
    // A write that produces nothing also answers nullopt.
    return written.empty() ? std::nullopt : std::optional(std::move(written));
}

std::optional<std::string> LyricDocument::text_with_offset(std::int32_t offset_ms) const
{
    std::string written;
    switch (m_kind) {
    case LyricKind::Empty:
        return std::nullopt;
    case LyricKind::LineTimed:
        written = write_line_timed_text(m_lines, offset_ms);
        break;
    case LyricKind::WordTimed:
        written = m_sync.text(offset_ms);
        break;
    }
    return written.empty() ? std::nullopt : std::optional(std::move(written));
}

std::unique_ptr<LyricTextList> LyricDocument::text_list() const
{
    if (m_lines.empty())
        return nullptr;
    auto list = std::make_unique<LyricTextList>();
    // Lines without text are skipped, but document_lines keeps each entry's index in m_lines.
    for (std::size_t index = 0; index < m_lines.size(); ++index) {
        if (!m_lines[index].text)
            continue;
        list->lines.push_back(*m_lines[index].text);
        list->document_lines.push_back(static_cast<int>(index));
    }
    return list;
}

std::int32_t LyricDocument::line_time(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_line_times.size())
        return 0;
    return static_cast<std::int32_t>(m_line_times[static_cast<std::size_t>(index)]);
}

void LyricDocument::advance(std::uint32_t play_time_ms)
{
    if (m_current_index < 0 || static_cast<std::size_t>(m_current_index) >= m_lines.size())
        return;
    auto& line = m_lines[static_cast<std::size_t>(m_current_index)];
    if (line.time > due_limit(play_time_ms))
        return;
    // The index moves one step per call, even when several lines are already due.
    ++m_current_index;
    // On the last line nothing is copied, and next_time keeps its earlier value.
    if (static_cast<std::size_t>(m_current_index) < m_lines.size()) {
        auto const& next = m_lines[static_cast<std::size_t>(m_current_index)];
        line.next_time = next.time;
        // A following line without text leaves the previous next text in place.
        if (next.text)
            line.next_text = next.text;
    }
    // lParam points into m_lines and stays valid because the send is synchronous.
    platform::send_message(m_owner, messages::LyricLineChanged, static_cast<platform::WParam>(m_current_index - 1),
        reinterpret_cast<platform::LParam>(&line));
}

int LyricDocument::find_line(std::uint32_t play_time_ms) const
{
    std::int64_t limit = due_limit(play_time_ms);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].time >= limit)
            return static_cast<int>(i);
    }
    return -1;
}

void LyricDocument::seek(std::uint32_t play_time_ms)
{
    int found = find_line(play_time_ms);
    if (found == -1)
        return;
    // Lines at 0, 1,000 and 2,000 hundredths with a play time of 15,000 ms: the limit is 1,530, so
    // found is 2 and current becomes 1, which the next advance announces at once. When no line is
    // found, the index is left unchanged.
    m_current_index = found == 0 ? 0 : found - 1;
}

} // namespace velmora::lyrics
