#pragma once
// What a file holds, judged by its first bytes rather than its name: a file named .mp3 that
// holds Ogg Vorbis is decoded as Ogg Vorbis.

#include "engine/codes.h"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>

namespace velmora::engine {

enum class Container {
    Unknown,
    Mpeg, // MPEG audio frames, possibly after an ID3v2 tag
    Ogg, // Ogg Vorbis, or an Ogg stream of a coding the engine has no decoder for
    Wave, // RIFF WAVE, RF64
    Aiff, // FORM AIFF, AIFC
    Asf, // Windows Media
    Flac, // native FLAC ("fLaC"), or FLAC in Ogg
    Opus, // Opus in Ogg
    Mp4, // an ISO media file (M4A, MP4): AAC and the like
    Adts, // raw AAC in ADTS frames
};

struct ContentType {
    Container container { Container::Unknown };
    int mpeg_layer { 0 }; // 1, 2 or 3 for Mpeg
    bool in_ogg { false }; // for Flac: in Ogg pages rather than native
};

// Judges the bytes at the start of the audio data (after any ID3v2 tag). MPEG audio counts only
// when two consecutive frame headers agree, so random bytes are not taken for a song.
ContentType sniff(std::span<std::byte const> head);

// Only regular files are local sources: a FIFO would keep its reader waiting for a writer, and
// a device never ends. FileOpen for anything else (missing, a folder, a FIFO, a device).
std::expected<void, EngineError> check_local_file(std::filesystem::path const&);

// Reads the start of the file (skipping an ID3v2 tag) and judges it. FileOpen when it cannot be
// read or is no regular file, EmptyFile when it has no bytes.
std::expected<ContentType, EngineError> sniff_file(std::filesystem::path const&);

// The length in bytes of the MPEG audio frame whose header starts at header, 0 when the four
// bytes are no valid header. Layer, version and rate come back for the consistency check.
struct MpegHeader {
    int layer { 0 };
    int version { 0 }; // 1 for MPEG-1, 2 for MPEG-2, 25 for MPEG-2.5
    int sample_rate { 0 };
    std::size_t frame_bytes { 0 };
};
MpegHeader parse_mpeg_header(std::span<std::byte const, 4> header);

} // namespace velmora::engine
