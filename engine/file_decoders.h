#pragma once
// The lean decoders of local files: libmpg123 for MPEG audio, libvorbisfile for Ogg Vorbis,
// libsndfile for WAV and AIFF, libFLAC for FLAC, libopusfile for Opus. open_file_decoder picks
// one by the file's content.

#include "engine/content_type.h"
#include "engine/decoder.h"

#include <filesystem>
#include <memory>

namespace velmora::engine {

struct FileDecoderOptions {
    // Walk an MPEG file's frame headers once at open for an exact length and frame-accurate
    // seeking (about a millisecond for a song from the page cache).
    bool exact_length { true };
    // Decode MPEG straight to 16-bit samples (read_pcm16 without a conversion), for the WAV
    // extraction; read() then converts them to float.
    bool pcm16 { false };
};

std::expected<std::unique_ptr<Decoder>, EngineError> open_mpeg_decoder(
    std::filesystem::path const&, int layer, FileDecoderOptions);
std::expected<std::unique_ptr<Decoder>, EngineError> open_vorbis_decoder(std::filesystem::path const&);
std::expected<std::unique_ptr<Decoder>, EngineError> open_pcm_file_decoder(std::filesystem::path const&);
std::expected<std::unique_ptr<Decoder>, EngineError> open_flac_decoder(std::filesystem::path const&, bool in_ogg);
std::expected<std::unique_ptr<Decoder>, EngineError> open_opus_decoder(std::filesystem::path const&);

// The decoder the file's content calls for. ASF (Windows Media), MP4 (M4A) and raw AAC go to
// the FFmpeg back end; anything unrecognised is FileFormat.
std::expected<std::unique_ptr<Decoder>, EngineError> open_file_decoder(
    std::filesystem::path const&, FileDecoderOptions = {});

} // namespace velmora::engine
