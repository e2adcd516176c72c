// The audio of an Ogg Vorbis or Opus file: its pages after the header packets of the first
// stream (three for Vorbis, two for Opus). The comment packet (the second) may grow or shrink by pages, and TagLib then
// renumbers every later page and sets its checksum anew; the rest of each page stays.

#include "modules/lyrictag/audio_layout.h"
#include "modules/lyrictag/file_access.h"

#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <span>

namespace velmora::lyrictag {
namespace {

constexpr std::size_t page_header_size = 27;
constexpr std::size_t sequence_at = 18;
constexpr std::size_t checksum_at = 22;
constexpr std::size_t largest_page = page_header_size + 255 + 255 * 255;

// The Ogg checksum: CRC-32, polynomial 0x04C11DB7, not reflected, starting at 0.
constexpr std::array<std::uint32_t, 256> checksum_table = [] {
    std::array<std::uint32_t, 256> table {};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t value = byte << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = value & 0x80000000u ? value << 1 ^ 0x04C11DB7u : value << 1;
        table[byte] = value;
    }
    return table;
}();

std::uint32_t add_to_checksum(std::uint32_t checksum, std::span<char const> bytes)
{
    for (char byte : bytes)
        checksum = checksum << 8 ^ checksum_table[(checksum >> 24 ^ static_cast<unsigned char>(byte)) & 0xFF];
    return checksum;
}

// The page's checksum, computed with its checksum field as zeros.
std::uint32_t page_checksum(std::span<char const> page)
{
    constexpr std::array<char, 4> zeros {};
    std::uint32_t checksum = add_to_checksum(0, page.first(checksum_at));
    checksum = add_to_checksum(checksum, zeros);
    return add_to_checksum(checksum, page.subspan(checksum_at + zeros.size()));
}

std::uint32_t read_le32(char const* bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

} // namespace

std::expected<AudioLayout, std::string> ogg_layout(
    int descriptor, std::uint64_t end, Bookkeeping bookkeeping, int header_packets_wanted)
{
    AudioLayout layout;
    std::string page(largest_page, '\0');
    std::optional<std::uint32_t> first_serial;
    int header_packets = 0; // completed, of the first stream
    std::map<std::uint32_t, std::uint32_t> last_sequence; // by stream serial number
    std::uint64_t offset = 0;
    // Pages are read whole until the end; bytes that form no page are kept as they are.
    while (end - offset >= page_header_size) {
        if (!read_at(descriptor, offset, std::span(page.data(), page_header_size))
            || std::memcmp(page.data(), "OggS", 4) != 0)
            break;
        auto const segments = static_cast<unsigned char>(page[26]);
        if (end - offset < page_header_size + segments
            || !read_at(descriptor, offset + page_header_size, std::span(page.data() + page_header_size, segments)))
            break;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += static_cast<unsigned char>(page[page_header_size + i]);
        std::size_t const head = page_header_size + segments;
        if (end - offset < head + body || !read_at(descriptor, offset + head, std::span(page.data() + head, body)))
            break;

        std::uint32_t const serial = read_le32(&page[14]);
        if (!first_serial)
            first_serial = serial;
        bool const header_page = serial == *first_serial && header_packets < header_packets_wanted;
        if (serial == *first_serial) {
            for (std::size_t i = 0; i < segments; ++i) {
                if (static_cast<unsigned char>(page[page_header_size + i]) < 255)
                    ++header_packets; // a packet ends in this segment
            }
        }
        if (!header_page) {
            add_range(layout.audio, offset, offset + sequence_at);
            add_range(layout.audio, offset + checksum_at + 4, offset + head + body);
        }

        std::uint32_t const sequence = read_le32(&page[sequence_at]);
        if (bookkeeping == Bookkeeping::Checked && layout.inconsistency.empty()) {
            auto const previous = last_sequence.find(serial);
            if (page_checksum(std::span(page.data(), head + body)) != read_le32(&page[checksum_at]))
                layout.inconsistency = "the Ogg page at " + std::to_string(offset) + " has a wrong checksum";
            else if (previous != last_sequence.end() && sequence != previous->second + 1)
                layout.inconsistency = "the Ogg page at " + std::to_string(offset) + " is numbered "
                    + std::to_string(sequence) + " after " + std::to_string(previous->second);
        }
        last_sequence[serial] = sequence;
        offset += head + body;
    }
    if (!first_serial)
        return std::unexpected(std::string("no Ogg page at the start"));
    if (header_packets < header_packets_wanted)
        return std::unexpected(std::string("the header packets of the Ogg stream do not end"));
    add_range(layout.audio, offset, end);
    return layout;
}

} // namespace velmora::lyrictag
