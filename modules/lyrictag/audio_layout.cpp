/*
 * Finds, per audio kind, the byte ranges a tag edit must leave untouched, and compares those
 * ranges between an original and its edited copy. audio_layout dispatches on the kind: MPEG and
 * FLAC first skip a leading ID3v2 tag measured by id3_extent, WAV and AIFF walk their chunks, and
 * ASF checks that the header object's children fill it exactly; Ogg, FLAC and MP4 go to layout
 * functions declared alongside. same_audio streams both files' ranges through two RangeReaders in
 * 64 KiB blocks, then checks chunk offsets with same_chunk_offsets. mend_tag_header rewrites one
 * flag byte of an MPEG file in place.
 */
#include "modules/lyrictag/audio_layout.h"

#include "modules/lyrictag/file_access.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>

namespace velmora::lyrictag {
namespace {

constexpr std::size_t id3_header_size = 10;
constexpr char id3_footer_flag = 0x10;

// Assembles size bytes into an unsigned number: bytes 01 02 give 258 big-endian and 513
// little-endian. A size above 8 would shift the high bytes out.
std::uint64_t read_number(char const* bytes, int size, bool big_endian)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[big_endian ? i : size - 1 - i]);
    return value;
}

std::string at(std::uint64_t offset)
{
    return " at " + std::to_string(offset);
}

struct Id3Extent {
    std::uint64_t end; // where the tag ends, its real footer included
    bool false_footer; // the header claims a footer that is not there
};

// The ID3v2 tag at the front, when the file starts with a header TagLib would take for one.
std::optional<Id3Extent> id3_extent(int descriptor, std::uint64_t end)
{
    std::array<char, id3_header_size> header {};
    // No tag unless the file starts "ID3" and neither version byte is 0xFF.
    if (end < header.size() || !read_at(descriptor, 0, header) || std::memcmp(header.data(), "ID3", 3) != 0
        || header[3] == '\xFF' || header[4] == '\xFF')
        return std::nullopt;
    // The size is four 7-bit bytes: 00 00 02 01 gives 2·128+1 = 257, so the tag ends at 10+257 =
    // 267. Any size byte with its top bit set means no tag at all.
    std::uint64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (header[static_cast<std::size_t>(i)] & 0x80)
            return std::nullopt;
        size = size << 7 | static_cast<unsigned char>(header[static_cast<std::size_t>(i)]);
    }
    Id3Extent extent { id3_header_size + size, false };
    // The footer is counted only when ten bytes fit before the end and "3DI" stands where the tag
    // ends; otherwise the tag stops at its declared size and false_footer is kept for
    // mend_tag_header.
    if (header[5] & id3_footer_flag) {
        std::array<char, 3> footer {};
        if (extent.end + id3_header_size <= end && read_at(descriptor, extent.end, footer)
            && std::memcmp(footer.data(), "3DI", 3) == 0)
            extent.end += id3_header_size;
        else
            extent.false_footer = true;
    }
    return extent;
}

std::expected<AudioLayout, std::string> mpeg_layout(int descriptor, std::uint64_t end)
{
    auto tag = id3_extent(descriptor, end);
    // Without a tag, the audio starts at byte 0.
    std::uint64_t start = tag ? tag->end : 0;
    if (start > end)
        return std::unexpected(
            "the ID3v2 tag claims " + std::to_string(start) + " bytes, more than the file's " + std::to_string(end));
    return AudioLayout { { { start, end } }, {} };
}

// RIFF (WAV: little-endian sizes) and FORM (AIFF: big-endian sizes) containers.
std::expected<AudioLayout, std::string> iff_layout(int descriptor, std::uint64_t end, bool big_endian)
{
    char const* magic = big_endian ? "FORM" : "RIFF";
    std::array<char, 12> header {};
    if (end < header.size() || !read_at(descriptor, 0, header) || std::memcmp(header.data(), magic, 4) != 0)
        return std::unexpected(std::string("no ") + magic + " header");
    AudioLayout layout;
    std::uint64_t declared = read_number(&header[4], 4, big_endian);
    // The declared size counts bytes after the 8-byte header, with or without the pad of an odd
    // size: declared 101 fits a 110- or 109-byte file. A mismatch is only noted; the walk still
    // goes on.
    if (8 + declared + (declared & 1) != end && 8 + declared != end)
        layout.inconsistency = std::string("the ") + magic + " header claims " + std::to_string(8 + declared)
            + " bytes; there are " + std::to_string(end);
    // The form type after the size counts as audio, though the size field before it does not.
    layout.audio.push_back({ 8, 12 }); // the form type
    for (std::uint64_t offset = header.size(); offset < end;) {
        std::array<char, 8> chunk {};
        // Fewer than 8 bytes left where a chunk header should begin fails the layout.
        if (end - offset < chunk.size() || !read_at(descriptor, offset, chunk))
            return std::unexpected(std::to_string(end - offset) + " bytes after the last chunk" + at(offset));
        std::uint64_t size = read_number(&chunk[4], 4, big_endian);
        // A chunk whose declared data passes the end means the numbers cannot be trusted, so there
        // is no layout.
        if (size > end - offset - chunk.size())
            return std::unexpected("the chunk \"" + std::string(chunk.data(), 4) + "\"" + at(offset) + " of "
                + std::to_string(size) + " bytes runs past the end at " + std::to_string(end));
        // The tag chunk is recognised with its first two letters in either case, as "ID3 " or "id3
        // ".
        bool tag = std::tolower(static_cast<unsigned char>(chunk[0])) == 'i'
            && std::tolower(static_cast<unsigned char>(chunk[1])) == 'd' && chunk[2] == '3' && chunk[3] == ' ';
        if (!tag)
            add_range(layout.audio, offset, offset + chunk.size() + size);
        offset += chunk.size() + size;
        // The pad is skipped only when a byte remains, so a file ending right after an odd chunk
        // still adds up.
        if (size & 1 && offset < end)
            ++offset; // the padding byte
    }
    return layout;
}

constexpr std::array<unsigned char, 16> asf_header_guid { 0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9,
    0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
constexpr std::array<unsigned char, 16> asf_data_guid { 0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9,
    0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
constexpr std::uint64_t asf_header_size = 30; // GUID, size, object count, two reserved bytes
constexpr std::uint64_t asf_object_header_size = 24; // GUID, size

bool is_guid(char const* bytes, std::array<unsigned char, 16> const& guid)
{
    return std::memcmp(bytes, guid.data(), guid.size()) == 0;
}

// The header object must be filled exactly by the objects it counts, and the data object must
// follow it: TagLib replaces the header's claimed size, whatever lies there.
std::expected<AudioLayout, std::string> asf_layout(int descriptor, std::uint64_t end)
{
    std::array<char, asf_header_size> header {};
    if (end < header.size() || !read_at(descriptor, 0, header) || !is_guid(header.data(), asf_header_guid))
        return std::unexpected(std::string("no ASF header object"));
    // Both header fields are little-endian: the object size at byte 16 and the child count at byte
    // 24.
    std::uint64_t const size = read_number(&header[16], 8, false);
    std::uint64_t const count = read_number(&header[24], 4, false);
    // The header object must hold at least its own 30 bytes and leave 24 for the data object's
    // header: a 1000-byte file allows at most 976. The earlier check that end is at least 30 keeps
    // end - 24 from wrapping.
    if (size < header.size() || size > end - asf_object_header_size)
        return std::unexpected("the ASF header claims " + std::to_string(size) + " bytes of the file's "
            + std::to_string(end) + ", leaving no room for audio");
    std::uint64_t offset = header.size();
    std::uint64_t objects = 0;
    while (offset < size && objects < count) {
        std::array<char, asf_object_header_size> object {};
        if (size - offset < object.size() || !read_at(descriptor, offset, object))
            break;
        std::uint64_t object_size = read_number(&object[16], 8, false);
        // A child must cover its own 24-byte header, which also keeps the walk moving forward, and
        // must stay inside the header object.
        if (object_size < object.size() || object_size > size - offset)
            return std::unexpected("the ASF header object" + at(offset) + " claims " + std::to_string(object_size)
                + " bytes, past the header's end at " + std::to_string(size));
        offset += object_size;
        ++objects;
    }
    if (offset != size || objects != count)
        return std::unexpected("the ASF header claims " + std::to_string(size) + " bytes and " + std::to_string(count)
            + " objects; its objects end at " + std::to_string(offset) + " after " + std::to_string(objects));
    std::array<char, asf_object_header_size> data {};
    // This read always fits, because the size check above left 24 bytes after the header object.
    if (!read_at(descriptor, size, data) || !is_guid(data.data(), asf_data_guid))
        return std::unexpected("no ASF data object after the header" + at(size));
    return AudioLayout { { { size, end } }, {} };
}

// Reads the bytes of a layout's ranges in order, a block at a time.
class RangeReader {
public:
    // Only a reference to the ranges is kept, so the vector must outlive the reader; in same_audio
    // it belongs to the layouts passed in.
    RangeReader(int descriptor, std::vector<ByteRange> const& ranges)
        : m_descriptor(descriptor)
        , m_ranges(ranges)
    { }

    // The next up to `limit` bytes of the current range; empty at the end or on a read failure.
    std::size_t next(char* out, std::size_t limit)
    {
        // Moves past used-up ranges, including empty ones, and jumps the offset to the next
        // range's start.
        while (m_index < m_ranges.size() && m_offset >= m_ranges[m_index].end) {
            if (++m_index < m_ranges.size())
                m_offset = m_ranges[m_index].begin;
        }
        if (m_index >= m_ranges.size())
            return 0;
        // A block never crosses a range's end, so each read is one contiguous stretch of the file.
        auto count = static_cast<std::size_t>(std::min<std::uint64_t>(limit, m_ranges[m_index].end - m_offset));
        // A failed read also returns 0, so callers cannot tell it from the end; same_audio treats
        // both as unreadable.
        if (!read_at(m_descriptor, m_offset, std::span(out, count)))
            return 0;
        m_offset += count;
        return count;
    }

    std::uint64_t total() const
    {
        std::uint64_t sum = 0;
        for (auto const& range : m_ranges)
            sum += range.end - range.begin;
        return sum;
    }

private:
    int m_descriptor;
    std::vector<ByteRange> const& m_ranges;
    std::size_t m_index { 0 };
    // Initialised from m_ranges, which works only because m_ranges is declared earlier and so set
    // first.
    std::uint64_t m_offset { m_ranges.empty() ? 0 : m_ranges.front().begin };
};

} // namespace

// Empty ranges are dropped. A range starting where the last one ended extends it: {0,10} then
// 10..20 gives {0,20}, while 12..20 is appended apart. Only the last range is checked, so callers
// add ranges in file order.
void add_range(std::vector<ByteRange>& ranges, std::uint64_t begin, std::uint64_t end)
{
    if (begin == end)
        return;
    if (!ranges.empty() && ranges.back().end == begin)
        ranges.back().end = end;
    else
        ranges.push_back({ begin, end });
}

std::expected<AudioLayout, std::string> audio_layout(
    int descriptor, std::uint64_t end, AudioKind kind, Bookkeeping bookkeeping)
{
    switch (kind) {
    case AudioKind::Mpeg:
        return mpeg_layout(descriptor, end);
    case AudioKind::Wav:
        return iff_layout(descriptor, end, false);
    case AudioKind::Aiff:
        return iff_layout(descriptor, end, true);
    case AudioKind::Ogg:
        // Only Ogg takes the bookkeeping choice; the last argument is the number of header
        // packets, 3 for Vorbis and 2 for Opus.
        return ogg_layout(descriptor, end, bookkeeping, 3);
    case AudioKind::Opus:
        return ogg_layout(descriptor, end, bookkeeping, 2);
    case AudioKind::Asf:
        return asf_layout(descriptor, end);
    case AudioKind::Flac: {
        auto tag = id3_extent(descriptor, end);
        std::uint64_t const start = tag ? tag->end : 0;
        if (start > end)
            return std::unexpected("the ID3v2 tag claims " + std::to_string(start) + " bytes, more than the file's "
                + std::to_string(end));
        // The FLAC layout begins where a leading ID3v2 tag ends, or at 0 without one.
        return flac_layout(descriptor, start, end);
    }
    case AudioKind::Mp4:
        return mp4_layout(descriptor, end);
    case AudioKind::Unknown:
        break;
    }
    return std::unexpected(std::string("not a kind of audio file whose tags can hold lyrics"));
}

std::expected<void, std::string> same_audio(int original, AudioLayout const& before, int copy, AudioLayout const& after)
{
    RangeReader was(original, before.audio), now(copy, after.audio);
    // Equal totals are checked first, so inside the loop neither reader should run out before the
    // other.
    if (was.total() != now.total())
        return std::unexpected("the audio was " + std::to_string(was.total()) + " bytes and is "
            + std::to_string(now.total()) + " in the copy");
    std::string a(1 << 16, '\0'), b(1 << 16, '\0');
    std::size_t a_size = 0, a_used = 0, b_size = 0, b_used = 0;
    // The buffers refill independently, because ranges split differently in the two files. If the
    // original yields 65536 bytes but the copy's first range has 30000, the loop compares 30000,
    // refills only the copy, and then compares the remaining 35536.
    for (std::uint64_t compared = 0; compared < was.total();) {
        if (a_used == a_size) {
            a_size = was.next(a.data(), a.size());
            a_used = 0;
        }
        if (b_used == b_size) {
            b_size = now.next(b.data(), b.size());
            b_used = 0;
        }
        // Since the totals match, a zero from either reader here can only mean a failed read.
        if (a_size == 0 || b_size == 0)
            return std::unexpected("the audio could not be read back");
        std::size_t count = std::min(a_size - a_used, b_size - b_used);
        if (std::memcmp(a.data() + a_used, b.data() + b_used, count) != 0)
            return std::unexpected("the copy's audio differs within bytes " + std::to_string(compared) + " to "
                + std::to_string(compared + count) + " of it");
        a_used += count;
        b_used += count;
        compared += count;
    }
    // Byte equality alone is not enough for MP4, where the media may move whole; its chunk offsets
    // are checked last.
    return same_chunk_offsets(original, before, copy, after);
}

std::expected<void, std::string> mend_tag_header(int descriptor, std::uint64_t end, AudioKind kind)
{
    // Only MPEG layouts trust the header's footer flag, so every other kind succeeds untouched.
    if (kind != AudioKind::Mpeg)
        return {};
    auto tag = id3_extent(descriptor, end);
    if (!tag || !tag->false_footer)
        return {};
    char flags = 0;
    if (!read_at(descriptor, 5, std::span(&flags, 1)))
        return std::unexpected(std::string("the ID3v2 header cannot be read"));
    // Only the footer bit is cleared; the other flag bits stay as they were.
    flags = static_cast<char>(flags & ~id3_footer_flag);
    if (!write_at(descriptor, 5, std::string_view(&flags, 1)))
        return std::unexpected("clearing the ID3v2 header's false footer flag: " + std::string(std::strerror(errno)));
    return {};
}

} // namespace velmora::lyrictag
