// The audio of an MP4 (M4A) file: the contents of its "mdat" boxes. A tag edit rewrites the
// "moov" box (and with it the chunk offsets that point into "mdat") and may move "mdat" as a
// whole; its bytes stay. The top-level boxes must fill the file exactly.

#include "modules/lyrictag/audio_layout.h"
#include "modules/lyrictag/file_access.h"

#include <array>
#include <cstring>
#include <span>

namespace velmora::lyrictag {
namespace {

std::uint64_t big_endian(unsigned char const* bytes, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace

std::expected<AudioLayout, std::string> mp4_layout(int descriptor, std::uint64_t end)
{
    AudioLayout layout;
    bool has_type = false;
    bool has_movie = false;
    for (std::uint64_t offset = 0; offset < end;) {
        std::array<unsigned char, 16> header {};
        std::uint64_t const left = end - offset;
        if (left < 8 || !read_at(descriptor, offset, std::span(reinterpret_cast<char*>(header.data()), 8)))
            return std::unexpected(std::to_string(left) + " bytes after the last box at " + std::to_string(offset));
        std::uint64_t size = big_endian(header.data(), 4);
        std::uint64_t header_size = 8;
        if (size == 1) {
            if (left < 16 || !read_at(descriptor, offset + 8, std::span(reinterpret_cast<char*>(header.data() + 8), 8)))
                return std::unexpected("the box at " + std::to_string(offset) + " is cut short");
            size = big_endian(header.data() + 8, 8);
            header_size = 16;
        } else if (size == 0) {
            size = left; // the last box runs to the end of the file
        }
        std::string_view const type(reinterpret_cast<char const*>(header.data() + 4), 4);
        if (size < header_size || size > left)
            return std::unexpected("the box \"" + std::string(type) + "\" at " + std::to_string(offset) + " of "
                + std::to_string(size) + " bytes runs past the end at " + std::to_string(end));
        if (offset == 0 && type != "ftyp")
            return std::unexpected(std::string("no \"ftyp\" box at the start"));
        has_type = true;
        has_movie = has_movie || type == "moov";
        if (type == "mdat")
            add_range(layout.audio, offset + header_size, offset + size);
        offset += size;
    }
    if (!has_type || !has_movie || layout.audio.empty())
        return std::unexpected(std::string("the MP4 file has no \"moov\" or no \"mdat\" box"));
    return layout;
}

} // namespace velmora::lyrictag
