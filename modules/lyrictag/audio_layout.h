#pragma once
// Where a file's audio lies apart from its tags: the bytes a tag edit must leave as they were.
//
//   MPEG       everything after the ID3v2 tag at the front (its footer counted only when one
//              is there, whatever the header's flag says)
//   WAV, AIFF  every chunk but "ID3 " (name, size and data; the padding byte aside) and the
//              form type
//   OGG        every page after the Vorbis header packets, but for the page's sequence
//              number and checksum, which a longer comment packet renumbers
//   WMA        everything after the ASF header object
//   FLAC       the frames after the metadata blocks (and after an ID3v2 tag at the front)
//   Opus       as OGG, after the two Opus header packets
//   MP4        the contents of the "mdat" boxes (a tag edit may move them whole), and the
//              movie's boxes but for "udta", "meta" and padding: the sample tables say where
//              each sample lies. The chunk offsets ("stco", "co64") must all have moved by
//              the distance the first "mdat" moved.
//
// A file whose structure does not add up (chunks past the end, an ASF header whose objects do
// not fill the size it claims) has no layout: a tag editor would trust the numbers and write
// over audio.

#include "modules/lyrictag/audio_kind.h"

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace velmora::lyrictag {

struct ByteRange {
    std::uint64_t begin { 0 };
    std::uint64_t end { 0 };
};

struct AudioLayout {
    std::vector<ByteRange> audio; // in file order
    // Why the file's own bookkeeping is off (a RIFF size that is not the file's, an Ogg page
    // with a wrong checksum or out of sequence); empty when it adds up or was not checked.
    std::string inconsistency;
    // MP4: where the chunk offset tables lie ("co64" tables marked wide) and where the first
    // "mdat" box's contents begin.
    struct OffsetTable {
        ByteRange bytes;
        bool wide { false };
    };
    std::vector<OffsetTable> chunk_offsets;
    std::uint64_t media_start { 0 };
};

// Checking every Ogg page's checksum reads the whole file through; the other checks are cheap.
enum class Bookkeeping {
    Checked,
    Unchecked,
};

// The layout of the file's first `end` bytes.
std::expected<AudioLayout, std::string> audio_layout(
    int descriptor, std::uint64_t end, AudioKind, Bookkeeping = Bookkeeping::Checked);

// Whether the copy holds the original's audio byte for byte. Streams both files; neither is
// loaded whole.
std::expected<void, std::string> same_audio(
    int original, AudioLayout const& before, int copy, AudioLayout const& after);

// Puts right what would make a tag editor misjudge the tag's extent, before it sees the copy:
// an ID3v2 header that claims a footer no tag carries (the editor would replace the ten bytes
// after the tag, the start of the audio, as if they were the footer).
std::expected<void, std::string> mend_tag_header(int descriptor, std::uint64_t end, AudioKind);

// For the layouts of their own files: the header packets are 3 for Vorbis, 2 for Opus; the
// FLAC marker stands at start.
std::expected<AudioLayout, std::string> ogg_layout(int descriptor, std::uint64_t end, Bookkeeping, int header_packets);
std::expected<AudioLayout, std::string> flac_layout(int descriptor, std::uint64_t start, std::uint64_t end);
std::expected<AudioLayout, std::string> mp4_layout(int descriptor, std::uint64_t end);
// MP4: every chunk offset of the copy is the original's moved by as much as the media moved.
std::expected<void, std::string> same_chunk_offsets(
    int original, AudioLayout const& before, int copy, AudioLayout const& after);
void add_range(std::vector<ByteRange>&, std::uint64_t begin, std::uint64_t end);

} // namespace velmora::lyrictag
