#pragma once
// Binary word-timed lyrics that an audio file can carry at its end ("the trailer"):
//
//   end - 512   176 bytes  song information: "LTAG", 2 bytes, title (40 + 40), two text
//                          fields (20 + 20), singer (20), numbers we do not use
//   end - 256    25 bytes  control record: "CTAG", layout type, line count (signed), an
//                          unused value, offsets of the line chunk, the timing chunk and its end
//   line chunk             "LTAG", then one 24-byte NUL-padded text slot per line
//   timing chunk           "STAG", then 23-byte timing records up to the chunk's end
//
// Integers are little-endian; texts are in the system code page. The player reads this form
// only to turn it into word-timed text when it writes a file's own lyrics back.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace velmora::lyrics {

struct SongInformation {
    std::string title_first; // 40-byte field
    std::string title_second; // 40-byte field
    std::string singer; // 20-byte field
};

struct TimingRecord {
    std::int32_t begin { 0 }; // milliseconds
    std::int32_t end { 0 };
    std::uint8_t position { 0 }; // byte offset of the segment in its text line
    std::uint8_t length { 0 }; // bytes
    std::int32_t line { 0 }; // display line, not used
    std::int32_t text_line { 0 };
    std::uint8_t attribute { 0 };
    std::int32_t skip { 0 };

    // Only text (0) and division-end (7) records become segments.
    bool is_segment() const { return attribute == 0 || attribute == 7; }
};

struct BinaryLyrics {
    std::uint8_t layout_type { 0 };
    // The control record's file offsets: the line chunk, the timing chunk and its end.
    std::uint32_t line_chunk { 0 };
    std::uint32_t timing_chunk { 0 };
    std::uint32_t timing_end { 0 };
    SongInformation song; // empty fields when the block is not there
    std::vector<std::string> lines;
    std::vector<TimingRecord> timings;
};

// Where reading stopped.
enum class TrailerFailure {
    NoControlRecord, // the file simply has no binary lyrics
    LineChunk,
    TimingChunk,
};

struct TrailerError {
    TrailerFailure failure;
    std::string message; // what and where, for people
};

// Random access to a file's bytes: size and a reader that fills the whole span or fails.
struct ByteSource {
    std::uint64_t size { 0 };
    std::function<bool(std::uint64_t offset, std::span<char> out)> read;
};

ByteSource memory_byte_source(std::span<char const> bytes);

// Chunks larger than this are refused as damaged; real ones are a few kilobytes. So is a line
// count above max_lyric_lines.
inline constexpr std::uint64_t max_chunk_size = 16u << 20;

// Reads the trailer, tracing every line and timing record as it goes.
std::expected<BinaryLyrics, TrailerError> read_binary_lyrics(ByteSource const&);

// The word-timed text built from binary lyrics: a header with "Title=" and "Singer=", then
// one line per text line holding its segments (only records of attribute 0 or 7; a record
// whose text line or byte range is outside the text gives an empty segment, one whose text
// line does not exist is dropped); every space becomes a zero-tagged segment of its own.
// Empty when no record gives a segment, or when the text would be longer than max_lyric_text
// bytes.
std::string build_word_timed_text(BinaryLyrics const&);

// The whole procedure on a file: the word-timed text, or the empty text when the file has no
// readable binary lyrics ("No file!!!", "Fail : Get Lyrics", "Fail : Get Sync" traced).
std::string read_binary_lyrics_text(std::filesystem::path const& audio_file);

} // namespace velmora::lyrics
