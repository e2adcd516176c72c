#pragma once
// The lyric frame that line-timed lyrics are published in for other programs (the shared
// song block's data area, lyric kind 1). Layout, all numbers big-endian:
//
//   frame header, 16 bytes: "USLT", block length + 6 (4 bytes), 4 zero bytes, 0 0 41 0
//   block header, 64 bytes: "[TAVIO]", zeros to offset 16, then 13 parameter bytes
//       2, 0, k1 (1..255), k2 (56..255), k3 (56..255), record count (2 bytes), 0, 128, 0, 64, 0, 2
//     and zeros to offset 64
//   one record per line:  8, 0, three time bytes, n, n bytes of the line's text in UTF-16LE
//
// The three time bytes hold the line's time t (hundredths of a second) mixed with the key
// K = k1 * 1024 + k2 * 4 + (k3 mod 4), an 18-bit number: the sum S = t + K is spread over
// the three bytes seven bits at a time, most significant group first, each with its top bit
// set: 0x80 | (S >> 14 & 0x7F), 0x80 | (S >> 7 & 0x7F), 0x80 | (S & 0x7F). A reader takes
// t = S - K. Times larger than 2^21 - 1 - K are written as that largest value.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::lyrics {

inline constexpr std::size_t published_frame_header_size = 16;
inline constexpr std::size_t published_block_header_size = 64;
inline constexpr std::size_t max_published_records = 65'535;
// The data area of the shared song block.
inline constexpr std::size_t published_data_capacity = 500'000;

struct PublishedKey {
    std::uint8_t k1 { 1 }; // 1..255
    std::uint8_t k2 { 56 }; // 56..255
    std::uint8_t k3 { 56 }; // 56..255

    std::uint32_t value() const { return std::uint32_t { k1 } * 1024 + std::uint32_t { k2 } * 4 + (k3 & 3u); }
};

// Draws the three key bytes at random (a fresh key per publication).
PublishedKey random_published_key();

std::uint32_t mix_published_time(std::uint32_t hundredths, PublishedKey);
std::uint32_t unmix_published_time(std::span<std::uint8_t const, 3> bytes, PublishedKey);

// The frame (frame header, block header and records) for a line-timed text. Lines are split
// at "\r\n" after leading spaces are skipped; each line's time comes from its "[mm:ss:cc]"
// tag or the same without brackets ("mm:ss:cc"); a line without either has time 0 and its
// whole text. Texts longer than 127 UTF-16 units are cut. Records that would take the frame
// past capacity bytes, or past 65,535 records, are left out; the count says how many are in.
std::vector<std::uint8_t> build_published_frame(
    std::string_view line_timed_text, PublishedKey, std::size_t capacity = published_data_capacity);

struct PublishedLine {
    std::uint32_t time { 0 }; // hundredths
    std::u16string text;
};

// Reads a frame back; nullopt when it is not a well-formed frame.
std::optional<std::vector<PublishedLine>> read_published_frame(std::span<std::uint8_t const> frame);

} // namespace velmora::lyrics
