#pragma once
// A channel plays one decoder's output. Its decoder thread fills a ring of the configured
// buffer length ahead of playback; its output thread takes blocks from the ring, applies
// volume, pan and the equalizer, feeds the spectrum tap and writes to the sink. The position
// is what is being heard: frames handed to the sink minus the sink's delay.
//
// Threads: every public member may be called from any one controlling thread; the metadata
// callback runs on the decoder thread and must not call back into the channel.

#include "engine/audio_sink.h"
#include "engine/decoder.h"
#include "engine/equalizer.h"
#include "engine/gain_stage.h"
#include "engine/sample_ring.h"
#include "engine/spectrum.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace velmora::engine {

struct ChannelSettings {
    int buffer_ms { 500 };
    SinkChoice sink;
};

class Channel {
public:
    enum class Activity { Stopped, Playing, Paused, Stalled };
    using MetadataCallback = std::function<void(std::string const& packet)>;

    static std::expected<std::unique_ptr<Channel>, EngineError> create(
        std::unique_ptr<Decoder>, ChannelSettings const&);
    ~Channel();
    Channel(Channel const&) = delete;
    Channel& operator=(Channel const&) = delete;

    AudioFormat format() const { return m_format; }
    Codec codec() const { return m_codec; }
    bool is_live() const { return m_live; }
    std::optional<std::int64_t> length() const { return m_length; }
    std::optional<std::int64_t> source_bytes() const { return m_source_bytes; }

    Activity activity() const;
    // Starts playback, or resumes it when paused.
    void play();
    // False when the channel is not playing (stopped, finished or already paused).
    bool pause();
    std::expected<void, EngineError> seek(std::int64_t frame);
    std::int64_t position() const;

    void set_gain(StereoGain);
    // Nothing removes the equalizer; a value installs it (starting flat) or moves its gains.
    void set_equalizer(std::optional<EqualizerGains>);

    // The 2048 mono samples being heard now.
    void recent_samples(std::span<float, spectrum_window>) const;
    // How full the ring is, 0..100; -1 once the decoder has ended (end of stream or error).
    int buffer_fill_percent() const;
    StreamMetadata metadata() const;
    // From now on, each new stream title packet is handed to the callback.
    void set_metadata_callback(MetadataCallback);

private:
    using SteadyClock = std::chrono::steady_clock;

    Channel(std::unique_ptr<Decoder>, std::unique_ptr<AudioSink>, std::size_t ring_frames);
    void decoder_loop();
    void output_loop();
    void report_metadata();
    std::int64_t heard_delay(SteadyClock::time_point now) const; // with m_mutex held
    bool output_has_work() const; // with m_mutex held

    std::unique_ptr<Decoder> m_decoder;
    std::unique_ptr<AudioSink> m_sink;
    AudioFormat const m_format;
    Codec const m_codec;
    bool const m_live;
    std::optional<std::int64_t> const m_length;
    std::optional<std::int64_t> const m_source_bytes;
    std::size_t const m_chunk_frames;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // the output thread's, and everything that ends a wait
    // The decoder waits on a condition of its own, woken only when the room it waits for is free.
    std::condition_variable m_decoder_wake;
    std::size_t m_decoder_needs { 0 }; // free frames the waiting decoder waits for; 0 while it works
    SampleRing m_ring;
    bool m_quit { false };
    Activity m_state { Activity::Stopped };
    // A seek or a flush starts a new generation; blocks of an older one are dropped.
    std::uint64_t m_generation { 0 };
    std::uint64_t m_output_generation { 0 };
    bool m_seek_pending { false };
    std::int64_t m_seek_target { 0 };
    bool m_decoder_ended { false };
    bool m_sink_paused { false };
    std::int64_t m_base { 0 }; // source frame where the generation began
    std::int64_t m_handed { 0 }; // frames written to the sink in this generation
    std::int64_t m_delay { 0 }; // the sink's delay at m_delay_time
    SteadyClock::time_point m_delay_time {};
    StereoGain m_gain;
    std::optional<EqualizerGains> m_equalizer;
    std::uint64_t m_effects_revision { 0 };
    StreamMetadata m_metadata;
    MetadataCallback m_metadata_callback;

    SpectrumTap m_tap;
    std::thread m_decoder_thread;
    std::thread m_output_thread;
};

} // namespace velmora::engine
