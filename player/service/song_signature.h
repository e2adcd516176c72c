#pragma once
// The song signature: the MD5 signature text of the first 512 KiB of a song's audio data,
// which identifies the song to the lyrics service. Where the audio data lie in each kind of
// file is player/service/signed_audio.h: after an ID3v2 tag in ".mp3" files, the frames of a
// FLAC file, the packets of an Opus file, the media data of an M4A file; every other file is
// signed from its first byte.

#include "signature/tonesig.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::service {

inline constexpr std::size_t signature_block_size = 512 * 1024;

// Where the signed block starts. For an ".mp3" file (any case): after "ID3", the 28-bit
// synchsafe size in bytes 6 to 9 plus the 10 header bytes, or 10 for a tag that claims more
// than the file holds. 0 for a file signed from its first byte.
std::uint64_t signature_block_start(std::filesystem::path const&);

// Up to 512 KiB of the signed audio. The error says why the file could not be read.
std::expected<std::vector<std::uint8_t>, std::string> read_signature_block(std::filesystem::path const&);

// The signature through a GetTonesig3 of the signature library (algorithm 5, a zero-filled
// output of 1,024 bytes); nothing when the file cannot be read, holds no audio bytes, or the
// library refuses.
// The function may be the library's export or a binding's call of it; an empty one gives nothing.
std::optional<std::string> song_signature(
    std::filesystem::path const&, std::function<GetTonesig3Function> const& get_tonesig3);

} // namespace velmora::service
