#pragma once
// The one playback context of the process behind the 24 exports: the current source, the
// window told about the end of a song and about stream texts, cached values for queries made
// while no source is open, the equalizer values, and the end-of-play watchdog.
//
// Threads: every export runs on the thread that owns the window. The watchdog ticks on its own
// thread, a stream is opened on its opener's thread and a stream's title callback runs on the
// stream's decoder thread; they only post messages to the window. The engine's mutex guards the
// source against the watchdog and the opener; the title callback never takes it (the source's
// teardown joins that thread while holding it), and no opener is joined while it is held (the
// opener takes it to hand its channel over).

#include "engine/codes.h"
#include "engine/end_of_play_watchdog.h"
#include "engine/equalizer.h"
#include "engine/source_channel.h"
#include "engine/spectrum.h"
#include "engine/stream_opener.h"
#include "engine/stream_texts.h"
#include "platform/core/window.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velmora::engine {

// The record GetPlayInfo fills: six 32-bit fields, 24 bytes.
struct PlayInfoRecord {
    std::uint32_t sample_rate;
    std::uint32_t channels;
    std::uint32_t flags; // play_info_8bit_source, play_info_mono
    std::uint32_t channel_type; // a Codec value
    std::uint32_t source_bits; // 0 for compressed sources
    std::uint32_t decoder; // 0 the engine's own decoders, 1 the FFmpeg back end
};
static_assert(sizeof(PlayInfoRecord) == 24);
inline constexpr std::uint32_t play_info_8bit_source = 1;
inline constexpr std::uint32_t play_info_mono = 2;

class PlaybackEngine {
public:
    static PlaybackEngine& instance();
    ~PlaybackEngine();

    int initialize(platform::WindowHandle, int max_volume, int buffer_ms);
    void release();
    int play(char const* path, int volume, int pan);
    int play_url(char* url, int volume, int pan);
    int pause();
    int stop();
    int seek(int milliseconds);

    int play_state();
    int play_time();
    int total_time();
    int pan();
    int sample_rate();
    int bitrate();
    int volume();
    int set_pan(int);
    int set_volume(int);
    int set_buffer_size(int milliseconds);
    int buffer_size();
    int play_info(PlayInfoRecord&);
    int set_equalizer_values(int const* sliders, int preamp_slider);
    int enable_equalizer(int flag);
    int spectrum(float* out);
    int stereo();

private:
    PlaybackEngine();
    // With m_mutex held.
    int prepare_source(OpenRequest const&);
    int open_source(OpenRequest const&);
    void forget_source();
    int stop_locked();
    void refresh_state();
    void apply_equalizer();
    // Cancels a stream being opened (with m_mutex held); the opener is left to wind down.
    void abandon_opening();
    // Cancels a stream being opened and waits for its opener (without m_mutex).
    void end_opening();
    // The opener's work: connect, buffer, hand over.
    struct StreamRequest {
        OpenRequest open;
        ChannelEnvironment environment;
        std::string display_url;
        std::uint64_t number { 0 };
    };
    void open_stream(StreamOpener const&, StreamRequest const&);
    void buffer_stream(StreamOpener const&, Channel&, std::string const& display_url);
    // Takes the channel when the opening is still wanted; returns it otherwise, to be freed by
    // the caller outside the lock.
    std::unique_ptr<Channel> finish_opening(
        StreamOpener const&, StreamRequest const&, std::expected<std::unique_ptr<Channel>, EngineError>);
    // The station text and the first text to post ("title(station)"), with m_mutex held.
    std::optional<std::string> read_stream_metadata(Channel&, SourceKind, std::string const& display_url);
    ChannelEnvironment environment() const;
    Channel* current_channel() const { return m_source ? m_source->channel() : nullptr; }

    void on_watchdog_tick(std::uint64_t generation);
    void on_stream_title(std::string const& metadata);

    mutable std::mutex m_mutex;
    std::unique_ptr<SourceChannel> m_source;
    std::atomic<platform::WindowHandle> m_window { 0 };
    bool m_initialized { false };
    int m_last_state { StateOther };
    int m_volume { 0 };
    int m_pan { 0 };
    int m_bitrate { 0 };
    int m_total_time { 0 };
    int m_position { 0 };
    int m_sample_rate { 0 };
    SourceKind m_kind { SourceKind::None };
    int m_equalizer_enabled { 0 };
    EqualizerGains m_equalizer;
    int m_max_volume { 255 };
    int m_buffer_ms { 500 };
    SinkChoice m_sink;

    std::mutex m_station_mutex; // the station text is read by the title callback
    std::string m_station;
    StreamTexts m_texts;
    std::unique_ptr<SpectrumAnalyzer> m_analyzer; // made by the first spectrum read
    std::unique_ptr<EndOfPlayWatchdog> m_watchdog;
    // The opener of the latest stream; m_connecting while its opening is still wanted.
    std::unique_ptr<StreamOpener> m_opener;
    bool m_connecting { false };
    std::uint64_t m_streams_begun { 0 }; // numbers each PlayUrl that returned -919 since Initialize
};

} // namespace velmora::engine
