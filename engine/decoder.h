#pragma once
// A decoder turns one source (a file, a CD track or a network stream) into interleaved float
// samples. Channels own one each and call it from their decoder thread only, except
// interrupt(), which any thread may call to make a blocked read return.
//
// Decoders also live in the FFmpeg back-end module (TQSPlayerFFmpeg.so); both sides are built
// together, so the interface is plain C++.

#include "engine/engine_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora::engine {

// The channel type GetPlayInfo reports.
enum class Codec : std::uint32_t {
    Pcm = 1,           // WAV or AIFF
    MpegLayer1 = 2,
    MpegLayer2 = 3,
    MpegLayer3 = 4,
    Vorbis = 5,
    WindowsMedia = 6,  // anything the FFmpeg back end decodes from a file
    CdAudio = 7,
    NetworkStream = 8, // anything the FFmpeg back end decodes from a network stream
};

struct AudioFormat {
    int sample_rate { 0 };
    int channels { 0 };    // 1 or 2: decoders fold wider layouts to stereo
    int source_bits { 0 }; // bits per sample of the source; 0 for compressed sources
};

// What a network stream says about itself.
struct StreamMetadata {
    std::vector<std::string> headers; // "icy-name:Station", "icy-br:128", ... (ICY headers)
    std::string title_packet;         // the latest "StreamTitle='...';" or "Caption : ..." text
    int bitrate_kbps { 0 };           // the bitrate the stream announces, 0 when it does not
    std::uint64_t revision { 0 };     // grows whenever title_packet changes
};

class Decoder {
public:
    virtual ~Decoder() = default;

    virtual AudioFormat format() const = 0;
    virtual Codec codec() const = 0;
    // Frames in the source, or nothing for a live stream.
    virtual std::optional<std::int64_t> length() const = 0;
    // Bytes of the source file (for the average bitrate); nothing when not a file.
    virtual std::optional<std::int64_t> source_bytes() const = 0;
    // Fills output with up to output.size() / channels whole frames; returns the frames
    // written, 0 at the end of the source.
    virtual std::expected<std::size_t, EngineError> read(std::span<float> output) = 0;
    virtual std::expected<void, EngineError> seek(std::int64_t frame) = 0;
    virtual bool is_live() const { return false; }
    virtual StreamMetadata metadata() const { return {}; }
    virtual void interrupt() { }
};

// Folds interleaved frames of a wider layout (WAV order: left, right, centre, ...) to stereo by
// keeping their front left and right channels.
void fold_to_stereo(float const* source, int channels, std::size_t frames, float* destination);

} // namespace velmora::engine
