/*
 * Finds the byte range of a song file that holds its signed audio, choosing the format by the
 * file's name for MP3 and by its first 64 bytes otherwise. signed_audio hands the stream to one
 * format walker (ID3v2 tag, FLAC metadata blocks, Ogg pages or MP4 boxes), which returns where the
 * signed bytes begin; a walker that gives up makes the result fall back to the whole file. Every
 * read goes through read_at, which seeks to an absolute offset, so the walkers can share one
 * stream and be called in any order. ogg_page_bodies is the second step for Opus: it gathers the
 * page bodies inside the range that signed_audio found.
 */
#include "player/service/signed_audio.h"

#include "common/codepage.h"

#include <array>
#include <string>
#include <string_view>

namespace velmora::service {
namespace {

constexpr std::uint64_t id3_header_size = 10;
constexpr std::uint64_t ogg_page_header_size = 27;

// Clears eof and fail first, since a short earlier read would otherwise make this seek and every
// later read fail; the result is true only when all count bytes arrived.
bool read_at(std::istream& file, std::uint64_t offset, char* out, std::size_t count)
{
    file.clear();
    return static_cast<bool>(
        file.seekg(static_cast<std::streamoff>(offset)).read(out, static_cast<std::streamsize>(count)));
}

// The size of the ID3v2 tag at the front (header included), 0 when there is none. A tag that
// claims more than the file holds counts as its header alone.
std::uint64_t id3_tag_size(std::istream& file, std::uint64_t file_size)
{
    std::array<unsigned char, id3_header_size> header {};
    if (!read_at(file, 0, reinterpret_cast<char*>(header.data()), header.size()) || header[0] != 'I' || header[1] != 'D'
        || header[2] != '3')
        return 0;
    // Each of the four size bytes gives its low seven bits (synchsafe): bytes 00 00 02 01 give 2
    // << 7 | 1 = 257, so the tag and its header span 267 bytes.
    std::uint64_t const tag_size = std::uint64_t(header[6] & 0x7F) << 21 | std::uint64_t(header[7] & 0x7F) << 14
        | std::uint64_t(header[8] & 0x7F) << 7 | std::uint64_t(header[9] & 0x7F);
    if (file_size < tag_size)
        return id3_header_size;
    return tag_size + id3_header_size;
}

// The first FLAC frame after "fLaC" at start and its metadata blocks; nothing when the blocks
// do not add up.
std::uint64_t flac_frames_start(std::istream& file, std::uint64_t start, std::uint64_t file_size)
{
    // Skips the four "fLaC" bytes. Each block header is one byte whose top bit marks the last
    // block, then a 24-bit big-endian length: a single last block of 34 bytes puts the first frame
    // at start + 4 + 4 + 34 = start + 42.
    std::uint64_t offset = start + 4;
    for (bool last = false; !last;) {
        std::array<unsigned char, 4> header {};
        // A header that cannot be read, or a length that runs past the file, gives start, so the
        // signed range then begins at "fLaC" itself.
        if (!read_at(file, offset, reinterpret_cast<char*>(header.data()), header.size()))
            return start;
        last = (header[0] & 0x80) != 0;
        offset += 4 + (std::uint64_t(header[1]) << 16 | std::uint64_t(header[2]) << 8 | header[3]);
        if (offset > file_size)
            return start;
    }
    return offset;
}

// The first page after the two Opus header packets of the first stream.
std::uint64_t opus_audio_start(std::istream& file, std::uint64_t file_size)
{
    int packets = 0;
    std::uint64_t offset = 0;
    // Byte 26 of the 27-byte page header counts the lacing values that follow, and a lacing value
    // below 255 ends a packet. A page with lacings 19 and 30 adds two packets and puts the next
    // page 27 + 2 + 49 = 78 bytes on. The loop stops after the page that completes the second
    // packet.
    while (packets < 2 && offset + ogg_page_header_size <= file_size) {
        std::array<char, ogg_page_header_size + 255> page {};
        if (!read_at(file, offset, page.data(), ogg_page_header_size) || std::string_view(page.data(), 4) != "OggS")
            return 0;
        auto const segments = static_cast<unsigned char>(page[26]);
        if (!read_at(file, offset + ogg_page_header_size, page.data() + ogg_page_header_size, segments))
            return 0;
        std::uint64_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) {
            auto const lacing = static_cast<unsigned char>(page[ogg_page_header_size + i]);
            body += lacing;
            if (lacing < 255)
                ++packets;
        }
        offset += ogg_page_header_size + segments + body;
    }
    // Running out of file before two packets, or meeting a page without "OggS", gives 0, which
    // signed_audio turns into the whole file.
    return packets == 2 ? offset : 0;
}

// The contents of the first "mdat" box among the top-level boxes; {0, 0} when there is none.
std::pair<std::uint64_t, std::uint64_t> mp4_media_data(std::istream& file, std::uint64_t file_size)
{
    for (std::uint64_t offset = 0; offset + 8 <= file_size;) {
        std::array<unsigned char, 16> header {};
        if (!read_at(file, offset, reinterpret_cast<char*>(header.data()), 8))
            break;
        std::uint64_t size = 0;
        for (int i = 0; i < 4; ++i)
            size = size << 8 | header[static_cast<std::size_t>(i)];
        std::uint64_t header_size = 8;
        // Size 1 means a 64-bit size follows the type, so the header is 16 bytes; size 0 means the
        // box runs to the end of the file.
        if (size == 1) {
            if (!read_at(file, offset + 8, reinterpret_cast<char*>(header.data() + 8), 8))
                break;
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = size << 8 | header[static_cast<std::size_t>(i)];
            header_size = 16;
        } else if (size == 0) {
            size = file_size - offset;
        }
        // A size below its own header or past the file's end stops the walk, so a damaged box
        // yields {0, 0} and the loop can neither stall nor run past the file.
        if (size < header_size || size > file_size - offset)
            break;
        if (std::string_view(reinterpret_cast<char const*>(header.data() + 4), 4) == "mdat")
            return { offset + header_size, offset + size };
        offset += size;
    }
    return { 0, 0 };
}

} // namespace

SignedAudio signed_audio(std::filesystem::path const& path, std::istream& file, std::uint64_t file_size)
{
    SignedAudio whole { 0, file_size, false };
    // MP3 is told by its name, as it always was, so that the signatures known to the service
    // stay what they are.
    std::string const name = path.filename().string();
    std::size_t const dot = name.rfind('.');
    if (dot != std::string::npos && common::equals_ignoring_case(std::string_view(name).substr(dot + 1), "mp3"))
        return { id3_tag_size(file, file_size), file_size, false };

    std::array<char, 64> head {};
    // A file shorter than 64 bytes is read only as far as it goes, and the view below is cut to
    // the same length.
    if (!read_at(file, 0, head.data(), std::min<std::uint64_t>(head.size(), file_size)))
        return whole;
    std::string_view const bytes(head.data(), std::min<std::size_t>(head.size(), file_size));
    // "OpusHead" is searched for anywhere in the first 64 bytes, which take in the first page's
    // header and the start of its packet.
    if (bytes.starts_with("OggS") && bytes.find("OpusHead") != std::string_view::npos) {
        if (auto const start = opus_audio_start(file, file_size); start > 0)
            return { start, file_size, true };
        return whole;
    }
    // The first box's type sits at bytes 4 to 7. A file without a usable "mdat" box is signed
    // whole.
    if (bytes.size() >= 8 && bytes.substr(4, 4) == "ftyp") {
        auto const [start, end] = mp4_media_data(file, file_size);
        return end > start ? SignedAudio { start, end, false } : whole;
    }
    // When the file starts with an ID3v2 tag, "fLaC" is looked for right after it, and the
    // metadata walk starts there as well.
    std::uint64_t const tag = bytes.starts_with("ID3") ? id3_tag_size(file, file_size) : 0;
    std::array<char, 4> marker {};
    if (read_at(file, tag, marker.data(), marker.size()) && std::string_view(marker.data(), 4) == "fLaC")
        return { flac_frames_start(file, tag, file_size), file_size, false };
    return whole;
}

std::string ogg_page_bodies(std::istream& file, std::uint64_t start, std::uint64_t end, std::size_t limit)
{
    std::string bodies;
    std::uint64_t offset = start;
    // Stops at limit, at end, or at the first page that cannot be read whole. A page that would
    // start within 27 bytes of end is not read.
    while (bodies.size() < limit && offset + ogg_page_header_size <= end) {
        std::array<char, ogg_page_header_size + 255> page {};
        if (!read_at(file, offset, page.data(), ogg_page_header_size) || std::string_view(page.data(), 4) != "OggS")
            break;
        auto const segments = static_cast<unsigned char>(page[26]);
        if (!read_at(file, offset + ogg_page_header_size, page.data() + ogg_page_header_size, segments))
            break;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += static_cast<unsigned char>(page[ogg_page_header_size + i]);
        // Only part of a body is taken when it would pass limit; bodies.size() then equals limit,
        // and the loop ends.
        std::size_t const wanted = std::min(body, limit - bodies.size());
        std::size_t const had = bodies.size();
        bodies.resize(had + wanted);
        // A failed read drops its partial bytes, so the result ends at the last body that was read
        // whole.
        if (!read_at(file, offset + ogg_page_header_size + segments, bodies.data() + had, wanted)) {
            bodies.resize(had);
            break;
        }
        offset += ogg_page_header_size + segments + body;
    }
    return bodies;
}

} // namespace velmora::service
