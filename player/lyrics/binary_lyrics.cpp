/*
 * Reads a lyric trailer stored at the end of a file through a `ByteSource`, which is a size plus a
 * read callback. `read_binary_lyrics` finds a control record 256 bytes before the end; it gives
 * the offsets of a line chunk and a timing chunk. It also takes song information from 512 bytes
 * before the end, then reads and checks the lines and timings. The first failing part ends the
 * read with a `TrailerError` naming it. `memory_byte_source` lets the same reader work on bytes
 * held in memory.
 */
#include "player/lyrics/binary_lyrics.h"

#include "common/text_format.h"
#include "common/trace.h"
#include "player/lyrics/lyric_limits.h"

#include <array>
#include <cstring>
#include <optional>
#include <string_view>

namespace velmora::lyrics {
namespace {

// The control record starts 256 bytes before the end and holds 25 bytes. They are the magic
// "CTAG", a layout byte at 4, and 32-bit fields at 5, 13, 17 and 21; bytes 9 to 12 are not read.
constexpr std::uint64_t control_record_distance = 256;
constexpr std::size_t control_record_size = 25;
constexpr std::uint64_t song_information_distance = 512;
constexpr std::size_t song_information_size = 176;
constexpr std::size_t magic_size = 4;
// Each line is a 24-byte NUL-padded slot following the chunk's 4-byte magic.
constexpr std::size_t line_slot_size = 24;
// A timing record's fields sit at byte offsets 0, 4, 8, 9, 10, 14, 18 and 19; the last is 4 bytes,
// so a record is 23 bytes.
constexpr std::size_t timing_record_size = 23;

// Little-endian: byte 3 goes in first and byte 0 last. Bytes 01 00 00 00 give 1, and FF FF FF FF
// give -1 after the cast.
std::int32_t read_int32(char const* bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return static_cast<std::int32_t>(value);
}

// The same four bytes, read as unsigned.
std::uint32_t read_uint32(char const* bytes)
{
    return static_cast<std::uint32_t>(read_int32(bytes));
}

// A NUL-padded field that may fill its whole width without a terminator.
std::string read_field(char const* bytes, std::size_t width)
{
    // `strnlen` stops at the first NUL or at the width, whichever comes first.
    return std::string(bytes, strnlen(bytes, width));
}

// Used only to name the attribute in the trace.
std::string_view attribute_name(std::uint8_t attribute)
{
    switch (attribute) {
    case 0:
        return "TEXT";
    case 1:
        return "IMAGE";
    case 2:
        return "Ready";
    case 5:
        return "rap-stat";
    case 6:
        return "rap-end";
    case 7:
        return "Div-End";
    default:
        return "UNKNOWN";
    }
}

struct ControlRecord {
    std::uint8_t layout_type;
    std::int32_t line_count;
    std::uint32_t line_chunk;
    std::uint32_t timing_chunk;
    std::uint32_t timing_end;
};

std::optional<ControlRecord> read_control_record(ByteSource const& source)
{
    std::array<char, control_record_size> bytes {};
    // Comparing the size before subtracting keeps the unsigned offset from wrapping on files
    // shorter than 256 bytes.
    if (source.size < control_record_distance || !source.read(source.size - control_record_distance, bytes)
        || std::string_view(bytes.data(), magic_size) != "CTAG")
        return std::nullopt;
    return ControlRecord {
        .layout_type = static_cast<std::uint8_t>(bytes[4]),
        .line_count = read_int32(&bytes[5]),
        .line_chunk = read_uint32(&bytes[13]),
        .timing_chunk = read_uint32(&bytes[17]),
        .timing_end = read_uint32(&bytes[21]),
    };
}

// A missing or unreadable song-information block is no error and gives an empty `SongInformation`.
// The title is stored in two 40-byte parts at 6 and 46, and the singer in 20 bytes at 126.
SongInformation read_song_information(ByteSource const& source)
{
    std::array<char, song_information_size> bytes {};
    if (source.size < song_information_distance || !source.read(source.size - song_information_distance, bytes)
        || std::string_view(bytes.data(), magic_size) != "LTAG")
        return {};
    return SongInformation {
        .title_first = read_field(&bytes[6], 40),
        .title_second = read_field(&bytes[46], 40),
        .singer = read_field(&bytes[126], 20),
    };
}

// The bytes [begin, end) of the file, checked to lie inside it and to start with magic.
std::expected<std::string, std::string> read_chunk(
    ByteSource const& source, std::string_view name, std::uint64_t begin, std::uint64_t end, std::string_view magic)
{
    // Rejects a backward range and one with no room for the magic. Begin 100 and end 103 fail,
    // since 103 < 104.
    if (end < begin + magic_size)
        return std::unexpected(
            common::printf_string("%.*s runs from %llu to %llu, too short or backwards", static_cast<int>(name.size()),
                name.data(), static_cast<unsigned long long>(begin), static_cast<unsigned long long>(end)));
    if (end > source.size)
        return std::unexpected(
            common::printf_string("%.*s ends at %llu, past the file's %llu bytes", static_cast<int>(name.size()),
                name.data(), static_cast<unsigned long long>(end), static_cast<unsigned long long>(source.size)));
    // The size is capped before the buffer is allocated, so a huge offset in the control record
    // cannot cause a huge allocation.
    if (end - begin > max_chunk_size)
        return std::unexpected(common::printf_string("%.*s of %llu bytes is larger than any real one",
            static_cast<int>(name.size()), name.data(), static_cast<unsigned long long>(end - begin)));
    std::string bytes(end - begin, '\0');
    if (!source.read(begin, bytes))
        return std::unexpected(common::printf_string("%.*s at %llu cannot be read", static_cast<int>(name.size()),
            name.data(), static_cast<unsigned long long>(begin)));
    // The chunk must begin with the given magic.
    if (!bytes.starts_with(magic))
        return std::unexpected(
            common::printf_string("%.*s at %llu does not begin with \"%.*s\"", static_cast<int>(name.size()),
                name.data(), static_cast<unsigned long long>(begin), static_cast<int>(magic.size()), magic.data()));
    return bytes;
}

std::expected<std::vector<std::string>, std::string> read_lines(ByteSource const& source, ControlRecord const& control)
{
    // The line chunk is taken to end where the timing chunk begins, so the timing chunk must lie
    // after it.
    auto chunk = read_chunk(source, "line chunk", control.line_chunk, control.timing_chunk, "LTAG");
    if (!chunk)
        return std::unexpected(chunk.error());
    // Counts whole slots after the magic. A 100-byte chunk holds (100 - 4) / 24 = 4 slots, and the
    // leftover 0 bytes of a partial slot are ignored.
    std::uint64_t slots = (chunk->size() - magic_size) / line_slot_size;
    // A negative count, or one larger than the chunk holds, makes the whole read fail.
    if (control.line_count < 0 || static_cast<std::uint64_t>(control.line_count) > slots)
        return std::unexpected(common::printf_string("line chunk holds %llu lines, the control record announces %d",
            static_cast<unsigned long long>(slots), control.line_count));
    // Even a count the chunk can hold must stay within `max_lyric_lines`.
    if (static_cast<std::uint64_t>(control.line_count) > max_lyric_lines)
        return std::unexpected(
            common::printf_string("the control record announces %d lines, more than any lyric", control.line_count));
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(control.line_count));
    for (std::int32_t index = 0; index < control.line_count; ++index) {
        lines.push_back(
            read_field(chunk->data() + magic_size + static_cast<std::size_t>(index) * line_slot_size, line_slot_size));
        common::trace("(%.2d)%s\r\n", index, lines.back().c_str());
    }
    return lines;
}

TimingRecord parse_timing_record(char const* bytes)
{
    return TimingRecord {
        .begin = read_int32(bytes),
        .end = read_int32(bytes + 4),
        .position = static_cast<std::uint8_t>(bytes[8]),
        .length = static_cast<std::uint8_t>(bytes[9]),
        .line = read_int32(bytes + 10),
        .text_line = read_int32(bytes + 14),
        .attribute = static_cast<std::uint8_t>(bytes[18]),
        .skip = read_int32(bytes + 19),
    };
}

std::expected<std::vector<TimingRecord>, std::string> read_timings(
    ByteSource const& source, ControlRecord const& control)
{
    auto chunk = read_chunk(source, "timing chunk", control.timing_chunk, control.timing_end, "STAG");
    if (!chunk)
        return std::unexpected(chunk.error());
    // A partial record at the chunk's end is left unread.
    std::vector<TimingRecord> timings;
    // A 60-byte chunk yields records at 4 and 27. At 50, 50 + 23 = 73 is past 60, so reading
    // stops.
    for (std::size_t at = magic_size; at + timing_record_size <= chunk->size(); at += timing_record_size) {
        auto const& record = timings.emplace_back(parse_timing_record(chunk->data() + at));
        std::string_view attribute = attribute_name(record.attribute);
        common::trace("LINE:%d\tPOS:%d\tLEN:%d\tSKIP:%d\tTLINE:%d\tATTR:%.*s\tSTIME:%ld\tETIME:%ld\r\n", record.line,
            record.position, record.length, record.skip, record.text_line, static_cast<int>(attribute.size()),
            attribute.data(), static_cast<long>(record.begin), static_cast<long>(record.end));
    }
    return timings;
}

} // namespace

ByteSource memory_byte_source(std::span<char const> bytes)
{
    // The callback keeps the span, not the bytes, so the memory it views must outlive the returned
    // `ByteSource`.
    return ByteSource {
        .size = bytes.size(),
        .read =
            [bytes](std::uint64_t offset, std::span<char> out) {
                // The offset is tested first, so the subtraction `bytes.size() - offset` cannot
                // wrap. Reads that run past the end fail instead of copying.
                if (offset > bytes.size() || out.size() > bytes.size() - offset)
                    return false;
                std::memcpy(out.data(), bytes.data() + offset, out.size());
                return true;
            },
    };
}

std::expected<BinaryLyrics, TrailerError> read_binary_lyrics(ByteSource const& source)
{
    auto control = read_control_record(source);
    if (!control)
        return std::unexpected(
            TrailerError { TrailerFailure::NoControlRecord, "no control record 256 bytes before the end" });
    // Layout type 2 only adds a trace line; every layout is read the same way.
    if (control->layout_type == 2)
        common::trace("equal..\r\n");

    BinaryLyrics lyrics;
    lyrics.layout_type = control->layout_type;
    lyrics.line_chunk = control->line_chunk;
    lyrics.timing_chunk = control->timing_chunk;
    lyrics.timing_end = control->timing_end;
    // Song information is read before the chunks, and its absence does not stop the read.
    lyrics.song = read_song_information(source);
    auto lines = read_lines(source, *control);
    if (!lines)
        return std::unexpected(TrailerError { TrailerFailure::LineChunk, lines.error() });
    lyrics.lines = std::move(*lines);
    // Timings are read only after the lines succeed, so a `LineChunk` error hides any fault in the
    // timing chunk.
    auto timings = read_timings(source, *control);
    if (!timings)
        return std::unexpected(TrailerError { TrailerFailure::TimingChunk, timings.error() });
    lyrics.timings = std::move(*timings);
    return lyrics;
}

} // namespace velmora::lyrics
