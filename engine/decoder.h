#pragma once
// A decoder turns one source (a file, a CD track or a network stream) into interleaved float
// samples. Channels own one each and call it from their decoder thread only, except
// interrupt(), which any thread may call to make a blocked read return.
//
// Decoders also live in the FFmpeg back-end module (TQSPlayerFFmpeg.so); both sides are built
// together, so the interface is plain C++.

#include "engine/codes.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora::engine {

// The channel type GetPlayInfo reports.
enum class Codec : std::uint32_t {
    Pcm = 1, // WAV or AIFF
    MpegLayer1 = 2,
    MpegLayer2 = 3,
    MpegLayer3 = 4,
    Vorbis = 5,
    WindowsMedia = 6, // anything the FFmpeg back end decodes from a file
    CdAudio = 7,
    NetworkStream = 8, // anything the FFmpeg back end decodes from a network stream
    Flac = 9,
    Opus = 10,
    Aac = 11, // an MP4 (M4A) file or raw AAC, through the FFmpeg back end
};

struct AudioFormat {
    int sample_rate { 0 };
    int channels { 0 }; // 1 or 2: decoders fold wider layouts to stereo
    int source_bits { 0 }; // bits per sample of the source; 0 for compressed sources
};

// What a network stream says about itself.
struct StreamMetadata {
    std::vector<std::string> headers; // "icy-name:Station", "icy-br:128", ... (ICY headers)
    std::string title_packet; // the latest "StreamTitle='...';" or "Caption : ..." text
    int bitrate_kbps { 0 }; // the bitrate the stream announces, 0 when it does not
    std::uint64_t revision { 0 }; // grows whenever title_packet changes
};

// A float sample in [-1, 1] as a 16-bit or 8-bit (signed) sample: rounded, halves away from
// zero, clamped. Plain arithmetic the compiler vectorises.
inline int quantize(float sample, int full_scale)
{
    float scaled = sample * static_cast<float>(full_scale);
    float rounded = scaled + (scaled >= 0.0f ? 0.5f : -0.5f);
    float limited = rounded < static_cast<float>(-full_scale) ? static_cast<float>(-full_scale)
        : rounded > static_cast<float>(full_scale - 1)        ? static_cast<float>(full_scale - 1)
                                                              : rounded;
    return static_cast<int>(limited);
}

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
    // The same as 16-bit samples, for the WAV extraction. Decoders that produce them natively
    // (16-bit files, MPEG opened for it) override this; the others convert their floats.
    virtual std::expected<std::size_t, EngineError> read_pcm16(std::span<std::int16_t> output);
    virtual bool is_live() const { return false; }
    virtual StreamMetadata metadata() const { return {}; }
    virtual void interrupt() { }
};

// Inline, so the back-end module, which shares this interface, needs nothing from the engine.
inline std::expected<std::size_t, EngineError> Decoder::read_pcm16(std::span<std::int16_t> output)
{
    std::vector<float> samples(output.size());
    auto frames = read(samples);
    if (!frames)
        return frames;
    auto count = *frames * static_cast<std::size_t>(format().channels);
    for (std::size_t i = 0; i < count; ++i)
        output[i] = static_cast<std::int16_t>(quantize(samples[i], 32768));
    return frames;
}

// Folds interleaved frames of a wider layout (WAV order: left, right, centre, ...) to stereo by
// keeping their front left and right channels.
void fold_to_stereo(float const* source, int channels, std::size_t frames, float* destination);

// Opens a `Made` decoder over a library loaded when first needed (`api`, null when it could not
// be loaded): LibraryMissing without the library, else what opening the file gives.
template<typename Made, typename Api, typename... Options>
std::expected<std::unique_ptr<Decoder>, EngineError> open_decoder_over(
    Api const* api, std::filesystem::path const& path, Options... options)
{
    if (api == nullptr)
        return std::unexpected(EngineError::LibraryMissing);
    auto decoder = std::make_unique<Made>(*api);
    if (auto opened = decoder->open(path, options...); !opened)
        return std::unexpected(opened.error());
    return decoder;
}

} // namespace velmora::engine
