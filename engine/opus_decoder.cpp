// Opus in Ogg through libopusfile (loaded for the first such file). Opus always decodes at
// 48 kHz, whatever rate the encoder was given; libopusfile trims the encoder's pre-skip and
// seeks to the sample.

#include "engine/file_decoders.h"
#include "engine/opusfile_api.h"

#include <algorithm>

namespace velmora::engine {
namespace {

constexpr int opus_rate = 48000;

// Owns one libopusfile stream, freed through the same API in the destructor, so the API object
// must outlive the decoder. Reading and seeking use m_file, which only open sets.
class OpusDecoder final : public Decoder {
public:
    explicit OpusDecoder(OpusfileApi const& api)
        : m_api(api)
    { }
    ~OpusDecoder() override
    {
        if (m_file != nullptr)
            m_api.op_free(m_file);
    }
    // A copy would free the same stream twice.
    OpusDecoder(OpusDecoder const&) = delete;
    OpusDecoder& operator=(OpusDecoder const&) = delete;

    std::expected<void, EngineError> open(std::filesystem::path const& path)
    {
        int status = 0;
        m_file = m_api.op_open_file(path.c_str(), &status);
        // The libopusfile status picks the engine error, and any status not listed counts as
        // damaged data.
        if (m_file == nullptr)
            return std::unexpected(status == OP_EREAD ? EngineError::FileOpen
                    : status == OP_ENOTFORMAT         ? EngineError::Codec
                    : status == OP_EFAULT             ? EngineError::OutOfMemory
                                                      : EngineError::DamagedData);
        // Link -1 asks libopusfile about the current link.
        m_source_channels = m_api.op_channel_count(m_file, -1);
        if (m_source_channels < 1)
            return std::unexpected(EngineError::DamagedData);
        // Wider layouts are mixed down to stereo by libopusfile, with the proper weights.
        m_format = { opus_rate, std::min(m_source_channels, 2), 0 };
        // A negative total, which libopusfile returns on failure, leaves the length unknown.
        if (auto total = m_api.op_pcm_total(m_file, -1); total >= 0)
            m_length = total;
        std::error_code size_error;
        m_bytes = static_cast<std::int64_t>(std::filesystem::file_size(path, size_error));
        return {};
    }

    AudioFormat format() const override { return m_format; }
    Codec codec() const override { return Codec::Opus; }
    std::optional<std::int64_t> length() const override { return m_length; }
    std::optional<std::int64_t> source_bytes() const override { return m_bytes; }

    std::expected<std::size_t, EngineError> read(std::span<float> output) override
    {
        // Mono goes through the call that reports the link read, which take needs to spot a wider
        // next link; the stereo call downmixes and leaves link at 0.
        return take(output, [&](float* out, int size, int* link) {
            return m_format.channels == 1 ? m_api.op_read_float(m_file, out, size, link)
                                          : m_api.op_read_float_stereo(m_file, out, size);
        });
    }

    std::expected<std::size_t, EngineError> read_pcm16(std::span<std::int16_t> output) override
    {
        return take(output, [&](opus_int16* out, int size, int* link) {
            return m_format.channels == 1 ? m_api.op_read(m_file, out, size, link)
                                          : m_api.op_read_stereo(m_file, out, size);
        });
    }

    std::expected<void, EngineError> seek(std::int64_t frame) override
    {
        // libopusfile returns 0 on success and a negative code otherwise.
        if (m_api.op_pcm_seek(m_file, frame) != 0)
            return std::unexpected(EngineError::Position);
        return {};
    }

private:
    template<typename Sample, typename Read>
    std::expected<std::size_t, EngineError> take(std::span<Sample> output, Read read_some)
    {
        auto const channels = static_cast<std::size_t>(m_format.channels);
        // Counts are in frames: a 1000-sample stereo span asks for 500 frames.
        std::size_t const wanted = output.size() / channels;
        std::size_t filled = 0;
        while (filled < wanted) {
            int link = 0;
            // The size passed is in samples across all channels, capped at 1 << 20 so it fits in
            // an int. The result is frames per channel, which is why filled advances by it.
            int got = read_some(output.data() + filled * channels,
                static_cast<int>(std::min<std::size_t>((wanted - filled) * channels, 1 << 20)), &link);
            if (got == OP_HOLE)
                continue; // a gap in the data (a damaged page): go on with what follows
            if (got < 0)
                return filled > 0 ? std::expected<std::size_t, EngineError>(filled)
                                  : std::unexpected(EngineError::Decode);
            // Zero means the end of the stream.
            if (got == 0)
                break;
            // A mono file whose next link is wider ends here: the channel's format is fixed.
            if (m_format.channels == 1 && m_api.op_channel_count(m_file, link) != 1)
                break;
            filled += static_cast<std::size_t>(got);
        }
        return filled;
    }

    OpusfileApi const& m_api;
    OggOpusFile* m_file { nullptr };
    int m_source_channels { 0 };
    AudioFormat m_format;
    std::optional<std::int64_t> m_length;
    std::int64_t m_bytes { 0 };
};

} // namespace

std::expected<std::unique_ptr<Decoder>, EngineError> open_opus_decoder(std::filesystem::path const& path)
{
    return open_decoder_over<OpusDecoder>(opusfile_api(), path);
}

} // namespace velmora::engine
