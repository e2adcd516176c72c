// The engine's queries and settings: times, volume, pan, rates, buffer length, channel
// information, equalizer and spectrum.

#include "common/trace.h"
#include "engine/playback_engine.h"

#include <algorithm>
#include <cmath>

namespace velmora::engine {
namespace {

// Multiplies before dividing so that short spans keep their precision: 22050 frames at 44100 Hz
// give 500 ms. Integer division truncates, and the rate must not be zero.
constexpr int milliseconds(std::int64_t frames, int sample_rate)
{
    return static_cast<int>(frames * 1000 / sample_rate);
}

} // namespace

// The state is refreshed from the channel first, so the cached value is current even when no
// source is open.
int PlaybackEngine::play_state()
{
    std::lock_guard lock(m_mutex);
    refresh_state();
    return m_last_state;
}

int PlaybackEngine::play_time()
{
    std::lock_guard lock(m_mutex);
    // With no source the cached position is reset. A source without a channel returns NoChannel
    // and leaves the cache as it was.
    if (!m_source) {
        m_position = 0;
        return 0;
    }
    auto* channel = current_channel();
    if (channel == nullptr)
        return NoChannel;
    m_position = milliseconds(channel->position(), channel->format().sample_rate);
    return m_position;
}

// With no source the last computed total is returned. HTTP streams have no length and report 0.
int PlaybackEngine::total_time()
{
    std::lock_guard lock(m_mutex);
    if (!m_source)
        return m_total_time;
    if (m_kind == SourceKind::HttpStream) {
        m_total_time = 0;
        return 0;
    }
    auto* channel = current_channel();
    if (channel == nullptr)
        return NoChannel;
    auto length = channel->length();
    // An unknown length yields the error code and leaves the cached total unchanged.
    if (!length)
        return result_code(EngineError::LengthUnknown);
    m_total_time = milliseconds(*length, channel->format().sample_rate);
    return m_total_time;
}

int PlaybackEngine::bitrate()
{
    std::lock_guard lock(m_mutex);
    // For streams, and while no source is open, the value is the one read from stream metadata at
    // opening or the last one computed.
    if (!m_source || m_kind == SourceKind::HttpStream || m_kind == SourceKind::WindowsMediaStream)
        return m_bitrate;
    auto* channel = current_channel();
    if (channel == nullptr)
        return NoChannel;
    auto length = channel->length();
    auto bytes = channel->source_bytes();
    if (!length || !bytes)
        return result_code(EngineError::LengthUnknown);
    // Since 125 bytes per second make 1 kbit/s, 5,000,000 bytes over 200 s give 5e6 / 25000 = 200
    // kbps; the + 0.5 rounds to the nearest value.
    double seconds = static_cast<double>(*length) / channel->format().sample_rate;
    // A source of no length has no bitrate to speak of.
    m_bitrate = seconds > 0 ? static_cast<int>(static_cast<double>(*bytes) / (seconds * 125.0) + 0.5) : 0;
    return m_bitrate;
}

// Without a channel this falls back to the rate cached when the last channel was adopted.
int PlaybackEngine::sample_rate()
{
    std::lock_guard lock(m_mutex);
    if (auto* channel = current_channel())
        m_sample_rate = channel->format().sample_rate;
    return m_sample_rate;
}

int PlaybackEngine::volume()
{
    std::lock_guard lock(m_mutex);
    if (m_source)
        m_volume = m_source->volume();
    return m_volume;
}

int PlaybackEngine::pan()
{
    std::lock_guard lock(m_mutex);
    if (m_source)
        m_pan = m_source->pan();
    return m_pan;
}

int PlaybackEngine::set_volume(int volume)
{
    std::lock_guard lock(m_mutex);
    // The clamped value is cached even without a source, and volume() returns that cache while no
    // source is open.
    m_volume = std::clamp(volume, 0, m_max_volume);
    if (m_source)
        m_source->set_volume(m_volume, m_max_volume);
    return Success;
}

int PlaybackEngine::set_pan(int pan)
{
    std::lock_guard lock(m_mutex);
    // Pan is held to -100..100 and cached the same way as volume.
    m_pan = std::clamp(pan, -100, 100);
    if (m_source)
        m_source->set_pan(m_pan, m_max_volume);
    return Success;
}

// Same bounds as initialize applies, 100 to 10,000 ms.
int PlaybackEngine::set_buffer_size(int milliseconds)
{
    std::lock_guard lock(m_mutex);
    // Takes effect for the channels opened from now on.
    m_buffer_ms = std::clamp(milliseconds, 100, 10'000);
    return Success;
}

int PlaybackEngine::buffer_size()
{
    std::lock_guard lock(m_mutex);
    return m_buffer_ms;
}

int PlaybackEngine::play_info(PlayInfoRecord& record)
{
    std::lock_guard lock(m_mutex);
    // With no source this returns BackendFailure, not NoChannel.
    if (!m_source)
        return BackendFailure;
    auto* channel = current_channel();
    if (channel == nullptr)
        return NoChannel;
    auto format = channel->format();
    auto codec = channel->codec();
    record.sample_rate = static_cast<std::uint32_t>(format.sample_rate);
    record.channels = static_cast<std::uint32_t>(format.channels);
    // A mono 8-bit source gets flags 1 | 2 = 3.
    record.flags = (format.source_bits == 8 ? play_info_8bit_source : 0) | (format.channels == 1 ? play_info_mono : 0);
    record.channel_type = static_cast<std::uint32_t>(codec);
    record.source_bits = static_cast<std::uint32_t>(format.source_bits);
    record.decoder = codec == Codec::WindowsMedia || codec == Codec::NetworkStream || codec == Codec::Aac ? 1 : 0;
    return Success;
}

int PlaybackEngine::set_equalizer_values(int const* sliders, int preamp_slider)
{
    // sliders must hold equalizer_band_count values; the trace line reads indices 0 to 9.
    if (sliders == nullptr)
        return NullArgument;
    std::lock_guard lock(m_mutex);
    // Sliders run 0..24 with 12 flat: 0 is +12 dB, 24 is -12 dB. The values reach the sound at
    // the next EnableEQualizer or the next song. Gains beyond the loudest a filter can carry
    // are held there: further out they would turn the samples into infinities.
    auto gain = [](int slider) {
        // Slider 0 maps to +12 dB, 12 to 0 dB and 24 to -12 dB, each limited to
        // ±equalizer_gain_limit_db.
        return static_cast<float>(std::clamp(12.0 - slider, -equalizer_gain_limit_db, equalizer_gain_limit_db));
    };
    for (std::size_t band = 0; band < equalizer_band_count; ++band)
        m_equalizer.band_db[band] = gain(sliders[band]);
    m_equalizer.preamp_db = gain(preamp_slider);
    common::trace("engine: SetEQualizerValue %d %d %d %d %d %d %d %d %d %d pre %d\r\n", sliders[0], sliders[1],
        sliders[2], sliders[3], sliders[4], sliders[5], sliders[6], sliders[7], sliders[8], sliders[9], preamp_slider);
    return Success;
}

int PlaybackEngine::enable_equalizer(int flag)
{
    std::lock_guard lock(m_mutex);
    common::trace("engine: EnableEQualizer %d\r\n", flag);
    // Any non-zero flag enables the equalizer, and the flag is returned as stored.
    m_equalizer_enabled = flag;
    apply_equalizer();
    return m_equalizer_enabled;
}

// Runs with m_mutex held. Enabling sends the gains on every call, while disabling touches the
// channel only if this source had effects installed. Without a channel nothing happens; play and
// finish_opening call this again after adopting one.
void PlaybackEngine::apply_equalizer()
{
    auto* channel = current_channel();
    if (channel == nullptr)
        return;
    if (m_equalizer_enabled != 0) {
        channel->set_equalizer(m_equalizer);
        m_source->effects_installed = true;
        m_source->equalizer_applied = m_equalizer_enabled;
    } else if (m_source->effects_installed) {
        channel->set_equalizer(std::nullopt);
        m_source->effects_installed = false;
        m_source->equalizer_applied = 0;
    }
}

int PlaybackEngine::spectrum(float* out)
{
    std::lock_guard lock(m_mutex);
    if (!m_source || out == nullptr)
        return NullArgument;
    auto* channel = current_channel();
    if (channel == nullptr)
        return NoChannel;
    // A failed creation leaves m_analyzer null, so the next call tries again; meanwhile the output
    // is zeroed.
    if (!m_analyzer)
        m_analyzer = SpectrumAnalyzer::create();
    if (!m_analyzer) {
        std::fill_n(out, spectrum_bins, 0.0f);
        return result_code(EngineError::LibraryMissing);
    }
    // The window starts zeroed before the channel fills it.
    std::array<float, spectrum_window> samples {};
    channel->recent_samples(samples);
    m_analyzer->magnitudes(samples, std::span<float, spectrum_bins>(out, spectrum_bins));
    return Success;
}

int PlaybackEngine::stereo()
{
    std::lock_guard lock(m_mutex);
    if (!m_source)
        return NullArgument;
    auto* channel = current_channel();
    if (channel == nullptr)
        return NoChannel;
    // The channel's output channel count, not the count stored in the source.
    return channel->format().channels;
}

} // namespace velmora::engine
