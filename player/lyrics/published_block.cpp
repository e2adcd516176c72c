/*
 * Builds and reads a lyric frame: a frame header, then a block header holding the magic, the three
 * key bytes and a 16-bit record count, then one record per text line. Each record has a six-byte
 * header (type 8, a zero byte, three bytes of mixed time, the text's byte length) followed by
 * UTF-16 little-endian text. Times are hundredths shifted by the key's value and spread over three
 * 7-bit groups with the top bit set; read_published_frame undoes this with the key stored in the
 * frame.
 */
#include "player/lyrics/published_block.h"

#include "common/codepage.h"
#include "player/lyrics/time_tag.h"

#include <algorithm>
#include <random>

namespace velmora::lyrics {
namespace {

constexpr std::string_view block_magic = "[TAVIO]";
constexpr std::size_t parameter_offset = 16;
constexpr std::size_t record_header_size = 6;
constexpr std::size_t max_record_text_units = 127; // the length byte counts bytes
constexpr std::uint32_t max_mixed_sum = (1u << 21) - 1;

struct TimedText {
    std::uint32_t time;
    std::string_view text;
};

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// "mm:ss:cc" without brackets at the start of text.
std::optional<std::uint32_t> parse_bare_tag(std::string_view text)
{
    if (text.size() < 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    for (std::size_t i : { 0, 1, 3, 4, 6, 7 })
        if (!is_digit(text[i]))
            return std::nullopt;
    auto number
        = [&](std::size_t at) { return static_cast<std::uint32_t>((text[at] - '0') * 10 + (text[at + 1] - '0')); };
    // Minutes, seconds and hundredths become hundredths: "01:02:03" gives 6,000 + 200 + 3 = 6,203.
    // Seconds above 59 are not refused here.
    return number(0) * 6000 + number(3) * 100 + number(6);
}

TimedText split_tag(std::string_view line)
{
    // The bracketed tag may start anywhere in the line, and any text before the '[' is dropped. A
    // line with neither form of tag keeps its whole text at time 0.
    std::size_t open = common::find_character(line, '[');
    if (open != std::string_view::npos) {
        if (auto time = parse_line_tag(line.substr(open)))
            return { static_cast<std::uint32_t>(*time), line.substr(open + line_tag_length) };
    }
    if (auto time = parse_bare_tag(line))
        return { *time, line.substr(8) };
    return { 0, line };
}

std::u16string record_text(std::string_view text)
{
    std::u16string units = common::to_utf16(text);
    // 127 units is 254 bytes, the largest even length that the record's one-byte length field can
    // hold.
    if (units.size() > max_record_text_units) {
        std::size_t keep = max_record_text_units;
        // Never keep the first half of a surrogate pair without its second.
        if (units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF)
            --keep;
        units.resize(keep);
    }
    return units;
}

void put_big_endian(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value, int bytes)
{
    // Writes the most significant byte first: 0x0102 in four bytes becomes 00 00 01 02.
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
}

} // namespace

PublishedKey random_published_key()
{
    std::random_device device;
    std::mt19937 generator(device());
    std::uniform_int_distribution<int> first(1, 255);
    std::uniform_int_distribution<int> others(56, 255);
    return PublishedKey {
        .k1 = static_cast<std::uint8_t>(first(generator)),
        .k2 = static_cast<std::uint8_t>(others(generator)),
        .k3 = static_cast<std::uint8_t>(others(generator)),
    };
}

std::uint32_t mix_published_time(std::uint32_t hundredths, PublishedKey key)
{
    // Times above the limit are held at it, so the sum fits in 21 bits, three groups of seven.
    std::uint32_t limit = max_mixed_sum - key.value();
    std::uint32_t sum = std::min(hundredths, limit) + key.value();
    // For a sum of 300 (2 × 128 + 44), the bytes are 0x80, 0x82, 0xAC.
    return (0x80u | (sum >> 14 & 0x7F)) << 16 | (0x80u | (sum >> 7 & 0x7F)) << 8 | (0x80u | (sum & 0x7F));
}

std::uint32_t unmix_published_time(std::span<std::uint8_t const, 3> bytes, PublishedKey key)
{
    std::uint32_t sum
        = std::uint32_t { bytes[0] & 0x7Fu } << 14 | std::uint32_t { bytes[1] & 0x7Fu } << 7 | (bytes[2] & 0x7Fu);
    // Masking drops the set top bits; a sum below the key's value answers 0 rather than wrapping.
    return sum >= key.value() ? sum - key.value() : 0;
}

std::vector<std::uint8_t> build_published_frame(std::string_view text, PublishedKey key, std::size_t capacity)
{
    // Both headers start zeroed and are filled after the records, once the count and length are
    // known.
    std::vector<std::uint8_t> frame(published_frame_header_size + published_block_header_size, 0);
    std::size_t count = 0;

    // Only leading spaces of the whole text are skipped. Lines are split only at CR LF, and a
    // trailing CR LF adds no empty record.
    std::size_t position = text.find_first_not_of(' ');
    if (position == std::string_view::npos)
        position = text.size();
    while (position < text.size() && count < max_published_records) {
        std::size_t end = common::find_text(text, "\r\n", position);
        std::string_view line
            = text.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
        position = end == std::string_view::npos ? text.size() : end + 2;

        TimedText timed = split_tag(line);
        std::u16string units = record_text(timed.text);
        std::size_t record_size = record_header_size + 2 * units.size();
        // A record that would pass capacity, which also counts the headers, ends the frame; that
        // line and every later one are left out, not cut.
        if (frame.size() + record_size > capacity)
            break;
        std::uint32_t mixed = mix_published_time(timed.time, key);
        frame.insert(frame.end(),
            { 8, 0, static_cast<std::uint8_t>(mixed >> 16), static_cast<std::uint8_t>(mixed >> 8),
                static_cast<std::uint8_t>(mixed), static_cast<std::uint8_t>(2 * units.size()) });
        for (char16_t unit : units) {
            frame.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            frame.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        ++count;
    }

    std::size_t block_length = frame.size() - published_frame_header_size;
    std::copy_n("USLT", 4, frame.begin());
    put_big_endian(frame, 4, block_length + 6, 4);
    frame[14] = 41;
    auto block = frame.begin() + published_frame_header_size;
    std::copy(block_magic.begin(), block_magic.end(), block);
    // The key bytes sit at parameter offsets 2 to 4, and the record count sits big-endian at 5 and
    // 6, where read_published_frame looks for them.
    std::uint8_t const parameters[13] = { 2, 0, key.k1, key.k2, key.k3, static_cast<std::uint8_t>(count >> 8),
        static_cast<std::uint8_t>(count), 0, 128, 0, 64, 0, 2 };
    std::copy(std::begin(parameters), std::end(parameters), block + parameter_offset);
    return frame;
}

std::optional<std::vector<PublishedLine>> read_published_frame(std::span<std::uint8_t const> frame)
{
    constexpr std::size_t headers = published_frame_header_size + published_block_header_size;
    // The frame is recognised by its four-byte id and the block magic; records are then walked
    // from the end of both headers.
    if (frame.size() < headers || !std::equal(frame.begin(), frame.begin() + 4, "USLT"))
        return std::nullopt;
    auto block = frame.subspan(published_frame_header_size);
    if (!std::equal(block_magic.begin(), block_magic.end(), block.begin()))
        return std::nullopt;
    auto parameters = block.subspan(parameter_offset, 13);
    PublishedKey key { parameters[2], parameters[3], parameters[4] };
    std::size_t count = std::size_t { parameters[5] } << 8 | parameters[6];

    std::vector<PublishedLine> lines;
    std::size_t at = headers;
    for (std::size_t i = 0; i < count; ++i) {
        // A short record, a type other than 8 or an odd byte length rejects the whole frame
        // instead of answering the lines read so far. Bytes after the last counted record are
        // ignored.
        if (frame.size() - at < record_header_size || frame[at] != 8)
            return std::nullopt;
        std::size_t text_bytes = frame[at + 5];
        if (text_bytes % 2 != 0 || frame.size() - at - record_header_size < text_bytes)
            return std::nullopt;
        PublishedLine line;
        line.time = unmix_published_time(frame.subspan(at + 2).first<3>(), key);
        for (std::size_t unit = 0; unit < text_bytes / 2; ++unit) {
            std::size_t low = at + record_header_size + 2 * unit;
            line.text.push_back(static_cast<char16_t>(frame[low] | frame[low + 1] << 8));
        }
        lines.push_back(std::move(line));
        at += record_header_size + text_bytes;
    }
    return lines;
}

} // namespace velmora::lyrics
