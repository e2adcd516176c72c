// Ogg Vorbis through libvorbisfile (loaded for the first such file), with sample-accurate
// seeking.

#include "engine/file_decoders.h"
#include "engine/vorbisfile_api.h"

#include <algorithm>

namespace velmora::engine {
namespace {

// Decodes through the loaded vorbisfile functions into interleaved floats, folding any channel
// count down to at most two.
class VorbisDecoder final : public Decoder {
public:
    explicit VorbisDecoder(VorbisfileApi const& api)
        : m_api(api)
    { }
    ~VorbisDecoder() override
    {
        // ov_clear runs only when ov_fopen succeeded, which m_open records.
        if (m_open)
            m_api.ov_clear(&m_file);
    }

    std::expected<void, EngineError> open(std::filesystem::path const& path)
    {
        int status = m_api.ov_fopen(path.c_str(), &m_file);
        // The content is Ogg; a stream in it that is no Vorbis (Opus, FLAC, Speex) has no
        // decoder here.
        if (status != 0)
            return std::unexpected(status == OV_EREAD ? EngineError::FileOpen
                    : status == OV_ENOTVORBIS         ? EngineError::Codec
                                                      : EngineError::DamagedData);
        // m_open is set before the info checks, so a file refused for bad info is still cleared by
        // the destructor.
        m_open = true;
        vorbis_info const* info = m_api.ov_info(&m_file, -1);
        if (info == nullptr || info->channels < 1 || info->rate <= 0)
            return std::unexpected(EngineError::DamagedData);
        m_source_channels = info->channels;
        // The output keeps at most two channels: a six-channel file plays as stereo, and a mono
        // file stays mono.
        m_format = { static_cast<int>(info->rate), std::min(info->channels, 2), 0 };
        // A negative total leaves the length unset.
        if (auto total = m_api.ov_pcm_total(&m_file, -1); total >= 0)
            m_length = total;
        std::error_code size_error;
        // On failure this file_size overload returns uintmax_t(-1), so m_bytes becomes -1.
        m_bytes = static_cast<std::int64_t>(std::filesystem::file_size(path, size_error));
        return {};
    }

    AudioFormat format() const override { return m_format; }
    Codec codec() const override { return Codec::Vorbis; }
    std::optional<std::int64_t> length() const override { return m_length; }
    std::optional<std::int64_t> source_bytes() const override { return m_bytes; }

    std::expected<std::size_t, EngineError> read(std::span<float> output) override
    {
        // The frames wanted are the span's floats divided by the output channels, so a 4096-float
        // span in stereo asks for 2048 frames.
        std::size_t wanted = output.size() / m_format.channels;
        std::size_t filled = 0;
        while (filled < wanted) {
            float** planes = nullptr;
            int link = 0;
            // Each call asks for at most 4096 frames; the loop repeats until the request is met.
            long got = m_api.ov_read_float(
                &m_file, &planes, static_cast<int>(std::min<std::size_t>(wanted - filled, 4096)), &link);
            if (got == OV_HOLE)
                continue; // a gap in the data (a damaged page): go on with what follows
            // An error after some frames were read returns those frames, and the error shows only
            // when nothing was read.
            if (got < 0)
                return filled > 0 ? std::expected<std::size_t, EngineError>(filled)
                                  : std::unexpected(EngineError::Decode);
            if (got == 0)
                break;
            // A chained file whose next link changes the layout ends here: the channel's
            // format is fixed.
            vorbis_info const* info = m_api.ov_info(&m_file, link);
            // A failed info lookup ends the read the same way a layout change does.
            if (info == nullptr || info->channels != m_source_channels || info->rate != m_format.sample_rate)
                break;
            // New frames are placed after those already filled, at the output's channel count per
            // frame.
            interleave(planes, static_cast<std::size_t>(got), output.data() + filled * m_format.channels);
            filled += static_cast<std::size_t>(got);
        }
        return filled;
    }

    std::expected<void, EngineError> seek(std::int64_t frame) override
    {
        // Any nonzero result from ov_pcm_seek is reported as a Position error.
        if (m_api.ov_pcm_seek(&m_file, frame) != 0)
            return std::unexpected(EngineError::Position);
        return {};
    }

private:
    void interleave(float** planes, std::size_t frames, float* destination) const
    {
        if (m_source_channels == 1) {
            std::copy_n(planes[0], frames, destination);
            return;
        }
        // Vorbis orders 3, 5 and 6 channels as left, centre, right, ...
        int right = (m_source_channels == 3 || m_source_channels >= 5) ? 2 : 1;
        // With three or five or more channels, right is plane 2, after the centre; with two or
        // four it is plane 1. All other planes are dropped.
        for (std::size_t i = 0; i < frames; ++i) {
            destination[2 * i] = planes[0][i];
            destination[2 * i + 1] = planes[right][i];
        }
    }

    VorbisfileApi const& m_api;
    OggVorbis_File m_file {};
    bool m_open { false };
    int m_source_channels { 0 };
    AudioFormat m_format;
    std::optional<std::int64_t> m_length;
    std::int64_t m_bytes { 0 };
};

} // namespace

std::expected<std::unique_ptr<Decoder>, EngineError> open_vorbis_decoder(std::filesystem::path const& path)
{
    // The api pointer handed on is null when libvorbisfile cannot be loaded.
    return open_decoder_over<VorbisDecoder>(vorbisfile_api(), path);
}

} // namespace velmora::engine
