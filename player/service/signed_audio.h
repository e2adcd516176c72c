#pragma once
// Where the signed audio of a song lies, so that a tag or lyric written into the file never
// changes its signature:
//
//   MP3 (by name)       after an ID3v2 tag at the front
//   FLAC (by content)   the frames after the metadata blocks (and after an ID3v2 tag)
//   Opus (by content)   the packet data of the pages after the two header packets: page
//                       headers are left out, since a longer tag packet renumbers every page
//   M4A (by content)    the contents of the first "mdat" box
//   anything else       the whole file from its first byte

#include <cstdint>
#include <filesystem>
#include <istream>

namespace velmora::service {

struct SignedAudio {
    std::uint64_t start { 0 }; // the first signed byte
    std::uint64_t end { 0 }; // past the last signed byte (the file's size when it runs to the end)
    bool ogg_pages { false }; // the bytes between are Ogg pages, whose bodies alone are signed
};

SignedAudio signed_audio(std::filesystem::path const&, std::istream& file, std::uint64_t file_size);

// The bodies of the Ogg pages from start on, at most limit bytes of them.
std::string ogg_page_bodies(std::istream& file, std::uint64_t start, std::uint64_t end, std::size_t limit);

} // namespace velmora::service
