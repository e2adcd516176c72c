// Which sink a channel gets.

#include "engine/audio_sink.h"

#include <cstdlib>
#include <string_view>

namespace velmora::engine {

// An unset VELMORA_AUDIO reads as empty text, which matches neither test below and so selects the
// device.
SinkChoice SinkChoice::from_environment()
{
    char const* setting = std::getenv("VELMORA_AUDIO");
    std::string_view text = setting != nullptr ? setting : "";
    if (text == "null")
        return { Kind::Null, {} };
    // The capture path is whatever follows the eight-character prefix: "capture:out.wav" gives
    // "out.wav".
    if (text.starts_with("capture:"))
        return { Kind::Capture, std::string(text.substr(8)) };
    return { Kind::Device, {} };
}

std::unique_ptr<AudioSink> open_sink(SinkChoice const& choice, AudioFormat format)
{
    switch (choice.kind) {
    case SinkChoice::Kind::Null:
        return open_null_sink(format);
    case SinkChoice::Kind::Capture:
        return open_capture_sink(format, choice.capture_path);
    case SinkChoice::Kind::Device:
        break;
    }
    // If the ALSA device cannot be opened, the channel gets a null sink instead of failing.
    if (auto device = open_alsa_sink(format))
        return device;
    return open_null_sink(format);
}

} // namespace velmora::engine
