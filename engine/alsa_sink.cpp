// The ALSA default device, fed 16-bit samples with about 100 ms of device buffer. alsa-lib is
// loaded for the first channel that plays to the device.

#include "engine/alsa_api.h"
#include "engine/audio_sink.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace velmora::engine {
namespace {

// alsa-lib prints its configuration complaints to stderr (a machine without a sound card has
// many); the engine reports failures by its codes instead.
void quiet_error_handler(char const*, int, char const*, int, char const*, ...)
{ }

struct PcmCloser {
    AlsaApi const* api;
    void operator()(snd_pcm_t* pcm) const { api->snd_pcm_close(pcm); }
};

class AlsaSink final : public AudioSink {
public:
    AlsaSink(AlsaApi const& api, std::unique_ptr<snd_pcm_t, PcmCloser> pcm, AudioFormat format, std::size_t period)
        : m_api(api)
        , m_pcm(std::move(pcm))
        , m_channels(static_cast<std::size_t>(format.channels))
        , m_period(period)
    { }

    ~AlsaSink() override { m_api.snd_pcm_drop(m_pcm.get()); }

    std::size_t period_frames() const override { return m_period; }

    std::expected<void, EngineError> write(std::span<float const> samples) override
    {
        m_converted.resize(samples.size());
        std::transform(samples.begin(), samples.end(), m_converted.begin(), [](float sample) {
            return static_cast<std::int16_t>(std::lrint(std::clamp(sample * 32768.0f, -32768.0f, 32767.0f)));
        });
        auto frames = static_cast<snd_pcm_uframes_t>(samples.size() / m_channels);
        std::int16_t const* data = m_converted.data();
        while (frames > 0) {
            auto written = m_api.snd_pcm_writei(m_pcm.get(), data, frames);
            if (written < 0) {
                // An underrun (a stalled stream) or a suspend: recover and go on.
                if (m_api.snd_pcm_recover(m_pcm.get(), static_cast<int>(written), 1) < 0)
                    return std::unexpected(EngineError::Output);
                continue;
            }
            frames -= static_cast<snd_pcm_uframes_t>(written);
            data += static_cast<std::size_t>(written) * m_channels;
        }
        return {};
    }

    std::int64_t delay() override
    {
        snd_pcm_sframes_t frames = 0;
        if (m_api.snd_pcm_delay(m_pcm.get(), &frames) < 0)
            return 0;
        return std::max<std::int64_t>(frames, 0);
    }

    void pause(bool paused) override
    {
        if (m_api.snd_pcm_pause(m_pcm.get(), paused ? 1 : 0) == 0)
            return;
        // Devices that cannot pause lose their queued 100 ms instead.
        if (paused)
            m_api.snd_pcm_drop(m_pcm.get());
        else
            m_api.snd_pcm_prepare(m_pcm.get());
    }

    void flush() override
    {
        m_api.snd_pcm_drop(m_pcm.get());
        m_api.snd_pcm_prepare(m_pcm.get());
    }

private:
    AlsaApi const& m_api;
    std::unique_ptr<snd_pcm_t, PcmCloser> m_pcm;
    std::size_t m_channels;
    std::size_t m_period;
    std::vector<std::int16_t> m_converted;
};

} // namespace

std::unique_ptr<AudioSink> open_alsa_sink(AudioFormat format)
{
    // Without alsa-lib there is no device to open, as on a machine without a sound card.
    auto const* api = alsa_api();
    if (api == nullptr)
        return nullptr;
    static std::once_flag quieted;
    std::call_once(quieted, [api] { api->snd_lib_error_set_handler(quiet_error_handler); });

    snd_pcm_t* raw = nullptr;
    // Non-blocking open, so a device held by another program fails at once instead of hanging.
    if (api->snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    std::unique_ptr<snd_pcm_t, PcmCloser> pcm(raw, PcmCloser { api });
    if (api->snd_pcm_nonblock(raw, 0) < 0)
        return nullptr;
    if (api->snd_pcm_set_params(raw, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
            static_cast<unsigned>(format.channels), static_cast<unsigned>(format.sample_rate), 1, 100'000)
        < 0)
        return nullptr;
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    if (api->snd_pcm_get_params(raw, &buffer, &period) < 0 || period == 0)
        period = static_cast<snd_pcm_uframes_t>(format.sample_rate / 40);
    return std::make_unique<AlsaSink>(*api, std::move(pcm), format, static_cast<std::size_t>(period));
}

} // namespace velmora::engine
