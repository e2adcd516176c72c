// Word-timed text from binary lyrics, and the whole procedure on a file.

#include "common/trace.h"
#include "common/unique_fd.h"
#include "player/lyrics/binary_lyrics.h"
#include "player/lyrics/lyric_limits.h"
#include "player/lyrics/sync_document.h"
#include "player/lyrics/time_tag.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::lyrics {
namespace {

// Each space byte of a built line is replaced by this: a segment with two zero tags holding one
// space, so spaces stay untimed.
constexpr std::string_view space_segment = "[00:00:000][00:00:000] ";

std::uint32_t tag_time(std::int32_t milliseconds)
{
    // Negative times from the file are written as 0; other times pass through unchanged.
    return milliseconds < 0 ? 0 : static_cast<std::uint32_t>(milliseconds);
}

// The record's slice of its text line, with one space added when a space follows the slice.
std::string segment_text(BinaryLyrics const& lyrics, TimingRecord const& record)
{
    auto const& line = lyrics.lines[static_cast<std::size_t>(record.text_line)];
    // The caller has already checked text_line. The two 8-bit fields sum to at most 510, so this
    // cannot wrap.
    std::size_t end = std::size_t { record.position } + record.length;
    // A range running past the line gives empty segment text, but the caller still writes its two
    // tags.
    if (line.size() < end)
        return {};
    std::string text = line.substr(record.position, record.length);
    // Example: line "ab cd", position 0, length 2 gives end 2; line[2] is a space, so the text is
    // "ab ".
    if (end < line.size() && line[end] == ' ')
        text += ' ';
    return text;
}

bool read_exactly(int descriptor, std::uint64_t offset, std::span<char> out)
{
    std::size_t done = 0;
    while (done < out.size()) {
        // pread may return fewer bytes than asked, so reading resumes at the advanced offset until
        // the span is full.
        ssize_t got = ::pread(descriptor, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        // End of file (0) or an error (-1) before the span is full is a failure.
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

std::string build_word_timed_text(BinaryLyrics const& lyrics)
{
    // Segments are collected per text line in timing-record order, so each line gathers all its
    // records' tags and slices.
    std::vector<std::string> line_texts(lyrics.lines.size());
    bool any_segment = false;
    std::size_t segment_bytes = 0;
    for (auto const& record : lyrics.timings) {
        if (!record.is_segment())
            continue;
        if (record.text_line < 0 || static_cast<std::size_t>(record.text_line) >= lyrics.lines.size())
            continue;
        auto& line = line_texts[static_cast<std::size_t>(record.text_line)];
        std::size_t const before = line.size();
        append_word_tag(line, tag_time(record.begin));
        append_word_tag(line, tag_time(record.end));
        line += segment_text(lyrics, record);
        any_segment = true;
        segment_bytes += line.size() - before;
        // This break only saves work; the size check in the second pass does the refusing, since
        // expanding spaces only makes the text longer.
        if (segment_bytes > max_lyric_text)
            break; // too long already: refused below, the rest is not built
    }
    if (!any_segment) {
        common::trace("Check : Get Lyrics\r\n");
        return {};
    }

    std::string text;
    text += word_timed_first_line;
    // The two title fields are joined by one space even when either is empty.
    text += "\r\nTitle=" + lyrics.song.title_first + " " + lyrics.song.title_second;
    text += "\r\nSinger=" + lyrics.song.singer + "\r\n";
    for (auto const& line : line_texts) {
        for (char c : line) {
            // Checking after every byte keeps the text from growing past the limit before it is
            // refused.
            if (c == ' ')
                text += space_segment;
            else
                text += c;
            if (text.size() > max_lyric_text) {
                common::trace("Check : Get Lyrics\r\n");
                return {};
            }
        }
        text += "\r\n";
    }
    return text;
}

std::string read_binary_lyrics_text(std::filesystem::path const& audio_file)
{
    // O_NONBLOCK: a FIFO is refused below instead of waiting for a writer.
    common::UniqueFd file(::open(audio_file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status { };
    // Anything other than a regular file, such as a FIFO or a directory, is treated as missing.
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        common::trace("No file!!!\r\n");
        common::trace("Error : Get Info\r\n");
        return {};
    }
    ByteSource source {
        .size = static_cast<std::uint64_t>(status.st_size),
        .read = [&file](std::uint64_t offset, std::span<char> out) { return read_exactly(file.get(), offset, out); },
    };
    auto lyrics = read_binary_lyrics(source);
    if (!lyrics) {
        switch (lyrics.error().failure) {
        case TrailerFailure::NoControlRecord:
            // Having no control record is the ordinary case, so it is not traced.
            return {};
        case TrailerFailure::LineChunk:
            common::trace("Fail : Get Lyrics\r\n");
            break;
        case TrailerFailure::TimingChunk:
            common::trace("Fail : Get Sync\r\n");
            break;
        }
        common::trace("Error : Get Info\r\n");
        return {};
    }
    return build_word_timed_text(*lyrics);
}

} // namespace velmora::lyrics
