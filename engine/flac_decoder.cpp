// FLAC, native or in Ogg pages, through libFLAC (loaded for the first such file), with
// sample-accurate seeking. Lossless, so the source's resolution is reported like a WAV's.

#include "engine/file_decoders.h"
#include "engine/flac_api.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace velmora::engine {
namespace {

// The granule position of the last Ogg page in the file's last 64 KiB: the number of samples
// up to its end. 0 when there is none.
std::int64_t last_granule_position(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    auto const size = static_cast<std::int64_t>(file.tellg());
    // Only the last 65536 bytes are read; a shorter file is read whole.
    std::int64_t const start = std::max<std::int64_t>(0, size - 65536);
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    if (!file.seekg(start) || !file.read(tail.data(), static_cast<std::streamsize>(tail.size())))
        return 0;
    // Searches backwards for the "OggS" capture pattern, so the last page in the file is tried
    // first.
    for (auto at = tail.rfind("OggS"); at != std::string::npos;
         at = at == 0 ? std::string::npos : tail.rfind("OggS", at - 1)) {
        // The granule position occupies bytes 6 to 13 of the page header, little-endian: bytes
        // 0x44, 0xAC followed by zeros give 44100.
        if (at + 14 > tail.size())
            continue;
        std::uint64_t granule = 0;
        for (int i = 13; i >= 6; --i)
            granule = granule << 8 | static_cast<unsigned char>(tail[at + static_cast<std::size_t>(i)]);
        // All bits set means no packet ends on that page; the bound also keeps the cast to int64_t
        // positive.
        if (granule != ~std::uint64_t(0) && granule < (std::uint64_t(1) << 62))
            return static_cast<std::int64_t>(granule);
    }
    return 0;
}

// libFLAC pushes decoded frames through on_write into m_pending as 32-bit integers; take converts
// them on the way out, to float for read and to 16-bit for read_pcm16, and fill drives
// process_single until a frame arrives or the stream ends.
class FlacDecoder final : public Decoder {
public:
    // m_decoder may be null; open reports that as OutOfMemory.
    explicit FlacDecoder(FlacApi const& api)
        : m_api(api)
        , m_decoder(api.FLAC__stream_decoder_new())
    { }
    ~FlacDecoder() override
    {
        if (m_decoder == nullptr)
            return;
        m_api.FLAC__stream_decoder_finish(m_decoder);
        m_api.FLAC__stream_decoder_delete(m_decoder);
    }
    FlacDecoder(FlacDecoder const&) = delete;
    FlacDecoder& operator=(FlacDecoder const&) = delete;

    std::expected<void, EngineError> open(std::filesystem::path const& path, bool in_ogg)
    {
        if (m_decoder == nullptr)
            return std::unexpected(EngineError::OutOfMemory);
        auto init = in_ogg ? m_api.FLAC__stream_decoder_init_ogg_file : m_api.FLAC__stream_decoder_init_file;
        auto status = init(
            m_decoder, path.c_str(), &FlacDecoder::on_write, &FlacDecoder::on_metadata, &FlacDecoder::on_error, this);
        if (status == FLAC__STREAM_DECODER_INIT_STATUS_ERROR_OPENING_FILE)
            return std::unexpected(EngineError::FileOpen);
        if (status == FLAC__STREAM_DECODER_INIT_STATUS_MEMORY_ALLOCATION_ERROR)
            return std::unexpected(EngineError::OutOfMemory);
        if (status != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return std::unexpected(EngineError::Codec);
        // on_metadata sets m_has_info when it sees STREAMINFO during this call.
        if (!m_api.FLAC__stream_decoder_process_until_end_of_metadata(m_decoder) || !m_has_info)
            return std::unexpected(EngineError::DamagedData);
        // The bit range keeps the shifts in read and read_pcm16 within an int.
        if (m_source_channels < 1 || m_format.sample_rate <= 0 || m_bits < 4 || m_bits > 32)
            return std::unexpected(EngineError::DamagedData);
        // libFLAC gives 0 when STREAMINFO does not hold the length.
        m_length = static_cast<std::int64_t>(m_api.FLAC__stream_decoder_get_total_samples(m_decoder));
        // An encoder that wrote Ogg pages could not go back to put the length into STREAMINFO;
        // the last page's granule position is it.
        if (m_length == 0 && in_ogg)
            m_length = last_granule_position(path);
        std::error_code size_error;
        m_bytes = static_cast<std::int64_t>(std::filesystem::file_size(path, size_error));
        // The first frame must decode, or the file is no song worth starting.
        if (!fill() || m_pending.empty())
            return std::unexpected(EngineError::DamagedData);
        return {};
    }

    AudioFormat format() const override { return m_format; }
    Codec codec() const override { return Codec::Flac; }
    std::optional<std::int64_t> length() const override { return m_length; }
    std::optional<std::int64_t> source_bytes() const override { return m_bytes; }

    std::expected<std::size_t, EngineError> read(std::span<float> output) override
    {
        // 16 bits give 1/32768, so -32768 maps to -1.0.
        float const scale = 1.0f / static_cast<float>(1u << (m_bits - 1));
        return take(output, [scale](std::int32_t sample) { return static_cast<float>(sample) * scale; });
    }

    std::expected<std::size_t, EngineError> read_pcm16(std::span<std::int16_t> output) override
    {
        if (m_bits <= 16) {
            int const up = 16 - m_bits;
            // Narrower samples are scaled up: 12 bits are multiplied by 16, 8 bits by 256.
            return take(output, [up](std::int32_t sample) { return static_cast<std::int16_t>(sample * (1 << up)); });
        }
        int const down = m_bits - 16;
        int const half = 1 << (down - 1);
        // 24 bits shift down by 8 with half = 128 added to round: 1000 becomes 4. The clamp
        // catches rounding past the top, as 8388607 + 128 shifted gives 32768.
        return take(output, [down, half](std::int32_t sample) {
            return static_cast<std::int16_t>(std::clamp((sample + half) >> down, -32768, 32767));
        });
    }

    std::expected<void, EngineError> seek(std::int64_t frame) override
    {
        m_pending.clear();
        m_used = 0;
        // Cleared so a seek after the end of the song lets it play again.
        m_ended = false;
        // The seek delivers the target's frame, from the target on, through on_write.
        if (!m_api.FLAC__stream_decoder_seek_absolute(m_decoder, static_cast<FLAC__uint64>(frame))) {
            // A decoder left in the seek-error state decodes nothing more until it is flushed.
            if (m_api.FLAC__stream_decoder_get_state(m_decoder) == FLAC__STREAM_DECODER_SEEK_ERROR)
                m_api.FLAC__stream_decoder_flush(m_decoder);
            // on_write may have appended frames during the failed seek.
            m_pending.clear();
            return std::unexpected(EngineError::Position);
        }
        return {};
    }

private:
    // Copies pending frames out, decoding further frames as they run out.
    template<typename Sample, typename Convert>
    std::expected<std::size_t, EngineError> take(std::span<Sample> output, Convert convert)
    {
        auto const channels = static_cast<std::size_t>(m_format.channels);
        std::size_t const wanted = output.size() / channels;
        std::size_t filled = 0;
        while (filled < wanted) {
            // m_used counts samples, not frames; equality means everything pending has been handed
            // out.
            if (m_used == m_pending.size()) {
                if (!fill())
                    return filled > 0 ? std::expected<std::size_t, EngineError>(filled)
                                      : std::unexpected(EngineError::Decode);
                // An empty m_pending after a successful fill is the end of the stream.
                if (m_pending.empty())
                    break;
            }
            std::size_t const count = std::min((m_pending.size() - m_used) / channels, wanted - filled) * channels;
            std::transform(m_pending.begin() + static_cast<std::ptrdiff_t>(m_used),
                m_pending.begin() + static_cast<std::ptrdiff_t>(m_used + count), output.begin() + filled * channels,
                convert);
            m_used += count;
            filled += count / channels;
        }
        return filled;
    }

    // Decodes the next frame into m_pending; false on a failure, an empty m_pending at the end.
    bool fill()
    {
        m_pending.clear();
        m_used = 0;
        // process_single can return without an audio frame, so it repeats until samples arrive or
        // the end is reached.
        while (m_pending.empty() && !m_ended) {
            if (!m_api.FLAC__stream_decoder_process_single(m_decoder))
                return false;
            auto state = m_api.FLAC__stream_decoder_get_state(m_decoder);
            if (state == FLAC__STREAM_DECODER_END_OF_STREAM)
                m_ended = true;
            else if (state > FLAC__STREAM_DECODER_END_OF_STREAM)
                return false;
        }
        return true;
    }

    static FLAC__StreamDecoderWriteStatus on_write(
        FLAC__StreamDecoder const*, FLAC__Frame const* frame, FLAC__int32 const* const buffer[], void* self_pointer)
    {
        auto& self = *static_cast<FlacDecoder*>(self_pointer);
        // A frame that changes the layout midway cannot go on in this channel.
        if (static_cast<int>(frame->header.channels) != self.m_source_channels
            || static_cast<int>(frame->header.bits_per_sample) != self.m_bits)
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        // blocksize counts frames, one sample per channel each.
        std::size_t const frames = frame->header.blocksize;
        std::size_t const start = self.m_pending.size();
        auto const channels = static_cast<std::size_t>(self.m_format.channels);
        self.m_pending.resize(start + frames * channels);
        std::int32_t* out = self.m_pending.data() + start;
        // Only the first two channels are kept, so a wider file plays its front pair.
        if (channels == 1) {
            std::copy_n(buffer[0], frames, out);
        } else {
            // FLAC orders wider layouts like WAV: front left and right come first.
            for (std::size_t i = 0; i < frames; ++i) {
                out[2 * i] = buffer[0][i];
                out[2 * i + 1] = buffer[1][i];
            }
        }
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void on_metadata(FLAC__StreamDecoder const*, FLAC__StreamMetadata const* metadata, void* self_pointer)
    {
        auto& self = *static_cast<FlacDecoder*>(self_pointer);
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        auto const& info = metadata->data.stream_info;
        self.m_has_info = true;
        self.m_source_channels = static_cast<int>(info.channels);
        self.m_bits = static_cast<int>(info.bits_per_sample);
        // The output is capped at two channels while m_source_channels keeps the file's count for
        // on_write's check.
        self.m_format = { static_cast<int>(info.sample_rate), std::min(self.m_source_channels, 2), self.m_bits };
    }

    // Damaged frames are skipped by libFLAC itself; nothing more to do here.
    static void on_error(FLAC__StreamDecoder const*, FLAC__StreamDecoderErrorStatus, void*) { }

    FlacApi const& m_api;
    FLAC__StreamDecoder* m_decoder;
    bool m_has_info { false };
    bool m_ended { false };
    int m_source_channels { 0 };
    int m_bits { 0 };
    AudioFormat m_format;
    std::optional<std::int64_t> m_length;
    std::int64_t m_bytes { 0 };
    std::vector<std::int32_t> m_pending; // decoded frames, interleaved, at most stereo
    std::size_t m_used { 0 };
};

} // namespace

std::expected<std::unique_ptr<Decoder>, EngineError> open_flac_decoder(std::filesystem::path const& path, bool in_ogg)
{
    return open_decoder_over<FlacDecoder>(flac_api(), path, in_ogg);
}

} // namespace velmora::engine
