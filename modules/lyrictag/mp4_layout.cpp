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

struct Box {
    std::string type;
    std::uint64_t begin { 0 }; // the header's first byte
    std::uint64_t content { 0 }; // after the header
    std::uint64_t end { 0 };
};

// The boxes that fill [begin, end), or why they do not.
std::expected<std::vector<Box>, std::string> boxes_in(int descriptor, std::uint64_t begin, std::uint64_t end)
{
    std::vector<Box> boxes;
    for (std::uint64_t offset = begin; offset < end;) {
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
        boxes.push_back({ std::string(type), offset, offset + header_size, offset + size });
        offset += size;
    }
    return boxes;
}

// The movie's boxes that say where the samples are, walked down to the sample tables; the
// tag's boxes and padding are left out.
std::expected<void, std::string> add_movie(int descriptor, Box const& parent, AudioLayout& layout)
{
    auto children = boxes_in(descriptor, parent.content, parent.end);
    if (!children)
        return std::unexpected(children.error());
    for (auto const& box : *children) {
        if (box.type == "udta" || box.type == "meta" || box.type == "free" || box.type == "skip")
            continue;
        if (box.type == "trak" || box.type == "mdia" || box.type == "minf" || box.type == "stbl") {
            if (auto added = add_movie(descriptor, box, layout); !added)
                return added;
        } else if (box.type == "stco" || box.type == "co64") {
            layout.chunk_offsets.push_back({ { box.content, box.end }, box.type == "co64" });
        } else {
            add_range(layout.audio, box.begin, box.end);
        }
    }
    return {};
}

} // namespace

std::expected<AudioLayout, std::string> mp4_layout(int descriptor, std::uint64_t end)
{
    auto top = boxes_in(descriptor, 0, end);
    if (!top)
        return std::unexpected(top.error());
    if (top->empty() || top->front().type != "ftyp")
        return std::unexpected(std::string("no \"ftyp\" box at the start"));
    AudioLayout layout;
    AudioLayout movie;
    bool has_movie = false;
    for (auto const& box : *top) {
        if (box.type == "mdat") {
            if (layout.audio.empty())
                layout.media_start = box.content;
            add_range(layout.audio, box.content, box.end);
        } else if (box.type == "moov" && !has_movie) {
            has_movie = true;
            if (auto added = add_movie(descriptor, box, movie); !added)
                return std::unexpected(added.error());
        }
    }
    if (!has_movie || layout.audio.empty())
        return std::unexpected(std::string("the MP4 file has no \"moov\" or no \"mdat\" box"));
    // The movie's boxes are compared after the media, whichever comes first in the file.
    for (auto const& range : movie.audio)
        layout.audio.push_back(range);
    layout.chunk_offsets = std::move(movie.chunk_offsets);
    return layout;
}

std::expected<void, std::string> same_chunk_offsets(
    int original, AudioLayout const& before, int copy, AudioLayout const& after)
{
    constexpr std::uint64_t largest_table = 16 << 20;
    if (before.chunk_offsets.size() != after.chunk_offsets.size())
        return std::unexpected("the copy has " + std::to_string(after.chunk_offsets.size())
            + " chunk offset tables, the song " + std::to_string(before.chunk_offsets.size()));
    std::uint64_t const shift = after.media_start - before.media_start; // modulo 2^64: it may be negative
    for (std::size_t index = 0; index < before.chunk_offsets.size(); ++index) {
        auto const& was = before.chunk_offsets[index];
        auto const& now = after.chunk_offsets[index];
        std::uint64_t const size = was.bytes.end - was.bytes.begin;
        if (was.wide != now.wide || now.bytes.end - now.bytes.begin != size)
            return std::unexpected("chunk offset table " + std::to_string(index) + " differs in the copy");
        if (size > largest_table)
            return std::unexpected("chunk offset table " + std::to_string(index) + " is too large to check");
        std::string a(size, '\0'), b(size, '\0');
        if (!read_at(original, was.bytes.begin, std::span(a)) || !read_at(copy, now.bytes.begin, std::span(b)))
            return std::unexpected(std::string("the chunk offsets could not be read back"));
        // Version, flags and the entry count, then the entries.
        if (size < 8 || a.compare(0, 8, b, 0, 8) != 0)
            return std::unexpected("chunk offset table " + std::to_string(index) + " differs in the copy");
        int const width = was.wide ? 8 : 4;
        for (std::uint64_t at = 8; at + width <= size; at += width) {
            auto const entry = [&](std::string const& table) {
                return big_endian(reinterpret_cast<unsigned char const*>(table.data() + at), width);
            };
            std::uint64_t moved = entry(a) + shift;
            if (!was.wide)
                moved &= 0xFFFFFFFFu;
            if (entry(b) != moved)
                return std::unexpected(
                    "a chunk offset of table " + std::to_string(index) + " did not move with the media in the copy");
        }
    }
    return {};
}

} // namespace velmora::lyrictag
