/*
 * Builds in memory a file image made of audio bytes, an "LTAG" chunk of 24-byte line fields, an
 * "STAG" chunk of 23-byte timing records plus optional trailing bytes, a 256-byte song block and a
 * 256-byte "CTAG" control block that points back to the chunks. TrailerSpec holds every input. Its
 * optional fields replace the control block's computed numbers, so a test can make the counts and
 * offsets disagree with the bytes. sample_trailer gives a valid spec to start from.
 */
#pragma once
// Builds audio-file images that end in binary lyrics, with every field open to damage.

#include "player/lyrics/binary_lyrics.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace velmora::lyrics::testing {

struct TrailerSpec {
    std::string audio = std::string(1000, '\x55');
    std::string title_first = "Song";
    std::string title_second = "Part";
    std::string singer = "Singer";
    // When false, the song block is written as 256 zero bytes.
    bool song_information = true;
    std::uint8_t layout_type = 2;
    std::vector<std::string> lines;
    std::vector<TimingRecord> timings;
    std::string timing_tail; // bytes after the last whole record
    // Overrides of the control record's numbers.
    std::optional<std::int32_t> line_count;
    std::optional<std::uint32_t> line_chunk;
    std::optional<std::uint32_t> timing_chunk;
    std::optional<std::uint32_t> timing_end;
};

// Writes value little-endian into four existing bytes at `at`, so 0x01020304 becomes 04 03 02 01.
// The string must already hold at + 4 bytes.
inline void put_int32(std::string& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Pads text with NULs up to width or cuts it down to width, so a text of exactly width bytes has
// no terminator. For example, field("Bye", 24) is "Bye" followed by 21 NULs.
inline std::string field(std::string const& text, std::size_t width)
{
    std::string out(width, '\0');
    std::memcpy(out.data(), text.data(), std::min(width, text.size()));
    return out;
}

// [audio][line chunk][timing chunk][song information at end - 512][control at end - 256]
inline std::string build_trailer_file(TrailerSpec const& layout)
{
    std::string file = layout.audio;
    // Chunk offsets point at the chunk's tag. With the default audio, "LTAG" sits at 1000 and,
    // after two lines, "STAG" sits at 1000 + 4 + 48 = 1052.
    auto line_chunk = static_cast<std::uint32_t>(file.size());
    file += "LTAG";
    for (auto const& line : layout.lines)
        file += field(line, 24);
    auto timing_chunk = static_cast<std::uint32_t>(file.size());
    file += "STAG";
    for (auto const& record : layout.timings) {
        std::string bytes(23, '\0');
        put_int32(bytes, 0, static_cast<std::uint32_t>(record.begin));
        put_int32(bytes, 4, static_cast<std::uint32_t>(record.end));
        bytes[8] = static_cast<char>(record.position);
        bytes[9] = static_cast<char>(record.length);
        put_int32(bytes, 10, static_cast<std::uint32_t>(record.line));
        put_int32(bytes, 14, static_cast<std::uint32_t>(record.text_line));
        bytes[18] = static_cast<char>(record.attribute);
        put_int32(bytes, 19, static_cast<std::uint32_t>(record.skip));
        file += bytes;
    }
    file += layout.timing_tail;
    // timing_end is taken after the tail, so the tail counts as part of the timing chunk.
    auto timing_end = static_cast<std::uint32_t>(file.size());

    std::string song(256, '\0');
    if (layout.song_information) {
        std::memcpy(song.data(), "LTAG\x01\x02", 6);
        std::memcpy(song.data() + 6, field(layout.title_first, 40).data(), 40);
        std::memcpy(song.data() + 46, field(layout.title_second, 40).data(), 40);
        std::memcpy(song.data() + 126, field(layout.singer, 20).data(), 20);
    }
    file += song;

    std::string control(256, '\0');
    std::memcpy(control.data(), "CTAG", 4);
    control[4] = static_cast<char>(layout.layout_type);
    // A negative line_count override is stored as its two's complement, so -1 becomes 0xFFFFFFFF.
    // Bytes 9 to 12 stay zero.
    put_int32(control, 5,
        static_cast<std::uint32_t>(layout.line_count.value_or(static_cast<std::int32_t>(layout.lines.size()))));
    put_int32(control, 13, layout.line_chunk.value_or(line_chunk));
    put_int32(control, 17, layout.timing_chunk.value_or(timing_chunk));
    put_int32(control, 21, layout.timing_end.value_or(timing_end));
    file += control;
    return file;
}

// Two lines and records of every kind: text, division end, rap start (skipped), and one
// whose text line does not exist.
inline TrailerSpec sample_trailer()
{
    TrailerSpec layout;
    layout.lines = { "Hello world", "Bye" };
    layout.timings = {
        { .begin = 1000, .end = 1400, .position = 0, .length = 5, .line = 0, .text_line = 0, .attribute = 0 },
        { .begin = 1500, .end = 2000, .position = 6, .length = 5, .line = 0, .text_line = 0, .attribute = 0 },
        { .begin = 2500, .end = 3000, .position = 0, .length = 3, .line = 1, .text_line = 1, .attribute = 7 },
        { .begin = 4000, .end = 4500, .position = 0, .length = 3, .line = 1, .text_line = 1, .attribute = 5 },
        { .begin = 5000, .end = 5500, .position = 0, .length = 2, .line = 2, .text_line = 9, .attribute = 0 },
    };
    return layout;
}

// Here "Song" and "Part" appear joined by a space, and a zero-timed space segment stands between
// "Hello" and "world".
inline std::string const sample_trailer_text
    = "TQS_SYNC 1.0.0.0\r\nTitle=Song Part\r\nSinger=Singer\r\n"
      "[00:01:000][00:01:400]Hello[00:00:000][00:00:000] [00:01:500][00:02:000]world\r\n"
      "[00:02:500][00:03:000]Bye\r\n";

} // namespace velmora::lyrics::testing
