#pragma once
// Where a channel's samples go: the ALSA default device, or a null sink that consumes them at
// the pace of the real clock (so position, end of play and the watchdog behave as with a sound
// card), or a capture sink that also records them to a WAV file (for tests and diagnosis).
//
// Threads: a sink is used only by its channel's output thread.

#include "engine/decoder.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace velmora::engine {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Frames the output thread should hand over per write.
    virtual std::size_t period_frames() const = 0;
    // Queues interleaved frames, blocking while the device's buffer is full.
    virtual std::expected<void, EngineError> write(std::span<float const>) = 0;
    // Frames written but not yet heard.
    virtual std::int64_t delay() = 0;
    virtual void pause(bool paused) = 0;
    // Forgets every queued frame (a seek or a stop).
    virtual void flush() = 0;
};

// The output the engine was told to use: VELMORA_AUDIO=null, VELMORA_AUDIO=capture:PATH, or
// (unset, "alsa") the ALSA default device with the null sink as the fallback when it does not
// open.
struct SinkChoice {
    enum class Kind { Device, Null, Capture } kind { Kind::Device };
    std::string capture_path;

    static SinkChoice from_environment();
};

std::unique_ptr<AudioSink> open_sink(SinkChoice const&, AudioFormat);

std::unique_ptr<AudioSink> open_null_sink(AudioFormat);
std::unique_ptr<AudioSink> open_capture_sink(AudioFormat, std::string const& path);
// Null when no device can be opened.
std::unique_ptr<AudioSink> open_alsa_sink(AudioFormat);

} // namespace velmora::engine
