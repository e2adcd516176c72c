// WAV and AIFF through libsndfile, loaded for the first such file.

#include "engine/file_decoders.h"
#include "engine/sndfile_api.h"

#include <algorithm>
#include <vector>

namespace velmora::engine {
namespace {

// Closes through the same loaded libsndfile table the file was opened with; std::unique_ptr calls
// it only for a non-null handle, so a failed sf_open never reaches sf_close.
struct FileDeleter {
    SndfileApi const* api;
    void operator()(SNDFILE* file) const { api->sf_close(file); }
};

// Reports the stored sample depth from libsndfile's subtype bits: WAV with PCM_24 gives 24, FLOAT
// gives 32, DOUBLE gives 64, and any subtype not listed falls back to 16.
int source_bits(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 32;
    case SF_FORMAT_DOUBLE:
        return 64;
    default:
        return 16;
    }
}

class PcmFileDecoder final : public Decoder {
public:
    // The output format caps channels at two, so a six-channel file is declared stereo while
    // m_source_channels keeps six for the reads.
    PcmFileDecoder(SndfileApi const& api, std::unique_ptr<SNDFILE, FileDeleter> file, SF_INFO info, std::int64_t bytes)
        : m_api(api)
        , m_file(std::move(file))
        , m_source_channels(info.channels)
        , m_format { info.samplerate, std::min(info.channels, 2), source_bits(info.format) }
        , m_length(info.frames)
        , m_bytes(bytes)
    { }

    AudioFormat format() const override { return m_format; }
    Codec codec() const override { return Codec::Pcm; }
    std::optional<std::int64_t> length() const override { return m_length; }
    std::optional<std::int64_t> source_bytes() const override { return m_bytes; }

    std::expected<std::size_t, EngineError> read(std::span<float> output) override
    {
        // Counts are in frames: 4096 floats of stereo output ask for 2048 frames, and a trailing
        // odd float stays unused.
        auto wanted = static_cast<sf_count_t>(output.size() / m_format.channels);
        // Mono and stereo sources already match the output layout, so they are read straight into
        // it.
        if (m_source_channels <= 2)
            return static_cast<std::size_t>(m_api.sf_readf_float(m_file.get(), output.data(), wanted));
        // The scratch buffer is kept between calls and only grows; 2048 frames of a six-channel
        // file need 12288 floats.
        m_wide.resize(static_cast<std::size_t>(wanted * m_source_channels));
        auto got = m_api.sf_readf_float(m_file.get(), m_wide.data(), wanted);
        // Only the frames libsndfile actually delivered are folded; at the end of the file that is
        // 0.
        fold_to_stereo(m_wide.data(), m_source_channels, static_cast<std::size_t>(got), output.data());
        return static_cast<std::size_t>(got);
    }

    std::expected<std::size_t, EngineError> read_pcm16(std::span<std::int16_t> output) override
    {
        // More than two channels cannot be read as shorts straight into the output, so Decoder's
        // own read_pcm16 is used instead.
        if (m_source_channels > 2)
            return Decoder::read_pcm16(output);
        auto wanted = static_cast<sf_count_t>(output.size() / m_format.channels);
        return static_cast<std::size_t>(m_api.sf_readf_short(m_file.get(), output.data(), wanted));
    }

    std::expected<void, EngineError> seek(std::int64_t frame) override
    {
        // libsndfile returns a negative position when the frame cannot be reached.
        if (m_api.sf_seek(m_file.get(), frame, SEEK_SET) < 0)
            return std::unexpected(EngineError::Position);
        return {};
    }

private:
    SndfileApi const& m_api;
    std::unique_ptr<SNDFILE, FileDeleter> m_file;
    int m_source_channels;
    AudioFormat m_format;
    std::int64_t m_length;
    std::int64_t m_bytes;
    std::vector<float> m_wide;
};

} // namespace

std::expected<std::unique_ptr<Decoder>, EngineError> open_pcm_file_decoder(std::filesystem::path const& path)
{
    auto const* api = sndfile_api();
    if (api == nullptr)
        return std::unexpected(EngineError::LibraryMissing);
    SF_INFO info {};
    std::unique_ptr<SNDFILE, FileDeleter> file(api->sf_open(path.c_str(), SFM_READ, &info), FileDeleter { api });
    if (!file) {
        // With a null handle sf_error reports the failed open; codes not listed become
        // DamagedData.
        switch (api->sf_error(nullptr)) {
        case SF_ERR_UNRECOGNISED_FORMAT:
            return std::unexpected(EngineError::FileFormat);
        case SF_ERR_UNSUPPORTED_ENCODING:
            return std::unexpected(EngineError::Codec);
        case SF_ERR_SYSTEM:
            return std::unexpected(EngineError::FileOpen);
        default:
            return std::unexpected(EngineError::DamagedData);
        }
    }
    // Zero channels, sample rate or frames is refused, so the engine's time and bitrate arithmetic
    // never divides by zero.
    if (info.channels < 1 || info.samplerate <= 0 || info.frames <= 0)
        return std::unexpected(EngineError::DamagedData);
    std::error_code size_error;
    // When the size cannot be read, the byte count reported is 0.
    auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path, size_error));
    return std::make_unique<PcmFileDecoder>(*api, std::move(file), info, size_error ? 0 : bytes);
}

} // namespace velmora::engine
