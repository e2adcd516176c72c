#pragma once
// The one playback context of the process behind the 24 exports: the current source, the
// window told about the end of a song and about stream texts, cached values for queries made
// while no source is open, the equalizer values, and the end-of-play watchdog.
//
// Threads: every export runs on the thread that owns the window. The watchdog ticks on its own
// thread and a stream's title callback on the stream's decoder thread; both only post messages.
// The engine's mutex guards the source against the watchdog; the title callback never takes it
// (the source's teardown joins that thread while holding it).

#include "engine/codes.h"
#include "engine/end_of_play_watchdog.h"
#include "engine/equalizer.h"
#include "engine/source_channel.h"
#include "engine/spectrum.h"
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
    int open_source(OpenRequest const&);
    void forget_source();
    int stop_locked();
    void refresh_state();
    void apply_equalizer();
    void buffer_stream(Channel&, std::string const& display_url);
    void read_stream_metadata(Channel&, SourceKind, std::string const& display_url);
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
};

} // namespace velmora::engine
