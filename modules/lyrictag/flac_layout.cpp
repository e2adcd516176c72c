// The audio of a native FLAC file: its frames, after the "fLaC" marker and the metadata blocks
// (STREAMINFO first, the Vorbis comments, pictures, padding), which a tag edit rewrites.

#include "modules/lyrictag/audio_layout.h"
#include "modules/lyrictag/file_access.h"

#include <array>
#include <cstring>
#include <span>

namespace velmora::lyrictag {

std::expected<AudioLayout, std::string> flac_layout(int descriptor, std::uint64_t start, std::uint64_t end)
{
    std::array<char, 4> marker {};
    // A range shorter than the four-byte marker is refused before any read is made.
    if (end - start < marker.size() || !read_at(descriptor, start, marker)
        || std::memcmp(marker.data(), "fLaC", 4) != 0)
        return std::unexpected("no FLAC marker at " + std::to_string(start));
    std::uint64_t offset = start + marker.size();
    for (bool last = false, first = true; !last; first = false) {
        std::array<unsigned char, 4> header {};
        if (end - offset < header.size()
            || !read_at(descriptor, offset, std::span(reinterpret_cast<char*>(header.data()), header.size())))
            return std::unexpected("the FLAC metadata block at " + std::to_string(offset) + " is cut short");
        // Each block header is one byte of last-block flag (top bit) and type (low seven bits),
        // then a 24-bit big-endian length. For example, bytes 80 00 00 22 mark a final STREAMINFO
        // block of 34 bytes.
        last = (header[0] & 0x80) != 0;
        int const type = header[0] & 0x7F;
        std::uint64_t const length = std::uint64_t(header[1]) << 16 | std::uint64_t(header[2]) << 8 | header[3];
        if (first && type != 0)
            return std::unexpected(std::string("the first FLAC metadata block is no STREAMINFO"));
        if (type == 127)
            return std::unexpected("an invalid FLAC metadata block at " + std::to_string(offset));
        // The length is compared with the bytes left after the header instead of being added to
        // offset first. The header check above guarantees that the subtraction cannot wrap.
        if (length > end - offset - header.size())
            return std::unexpected("the FLAC metadata block at " + std::to_string(offset) + " of "
                + std::to_string(length) + " bytes runs past the end at " + std::to_string(end));
        offset += header.size() + length;
    }
    // The frames run from the end of the last metadata block to end. A file made only of metadata
    // is refused.
    if (offset == end)
        return std::unexpected(std::string("the FLAC file holds no audio frames"));
    return AudioLayout { { { offset, end } }, {} };
}

} // namespace velmora::lyrictag
