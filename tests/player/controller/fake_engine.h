#pragma once
// A playback engine for the controller and the player's frame. It keeps a play state the way
// the engine does (Play starts, Pause toggles, Stop stops), notes every call, and lets the test
// set the position, the length, the channel count, the rates and the spectrum's level, end the
// song as the engine's watchdog would, and answer a stream's opening. Paths choose failures:
// "codec" a missing codec, "noinit" an engine not initialised, "broken" out of memory, and an
// address containing "nowhere" an unsupported kind. An accepted stream reads as stalled until
// the test answers it with stream_opened.

#include "common/engine_codes.h"
#include "common/messages.h"
#include "platform/core/window.h"
#include "player/controller/player_ports.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::controller::test {

using namespace engine_codes;

class FakeEngine final : public EnginePort {
public:
    int play(char const* path, int volume) override { return start(path, volume, false); }
    int play_url(char* url, int volume) override
    {
        for (char* at = url; *at; ++at)
            *at = static_cast<char>(std::tolower(static_cast<unsigned char>(*at)));
        return start(url, volume, true);
    }
    int pause() override
    {
        note("Pause");
        if (state != StatePlaying && state != StatePaused)
            return NothingToActOn;
        state = state == StatePlaying ? StatePaused : StatePlaying;
        return Success;
    }
    int stop() override
    {
        note("Stop");
        state = StateStopped;
        return Success;
    }
    int seek_to_position(int milliseconds) override
    {
        note("Seek " + std::to_string(milliseconds));
        position = milliseconds;
        return Success;
    }
    int get_current_play_state() override { return state; }
    int get_current_play_time() override { return position; }
    int get_total_play_time() override { return total; }
    int get_sample_rate() override { return sample_rate; }
    int get_bitrate() override { return bitrate; }
    int set_volume(int volume) override
    {
        note("SetVolume " + std::to_string(volume));
        return Success;
    }
    int set_equalizer_value(int* sliders, int preamp) override
    {
        note("SetEQualizerValue " + std::to_string(sliders[0]) + " " + std::to_string(preamp));
        return Success;
    }
    int enable_equalizer(int flag) override
    {
        note("EnableEQualizer " + std::to_string(flag));
        return Success;
    }
    int get_stereo() override { return channels; }
    int get_spectrum_data_1024(float* magnitudes) override
    {
        std::fill(magnitudes, magnitudes + 1024, spectrum_level);
        return Success;
    }

    void set(int new_state, int new_position, int new_total, int new_channels = 2)
    {
        state = new_state;
        position = new_position;
        total = new_total;
        channels = new_channels;
    }
    // Every value of the spectrum the engine hands out.
    void set_spectrum(float level) { spectrum_level = level; }
    // The song ran out: the watchdog stops the channel and tells the window.
    void finish()
    {
        state = StateStopped;
        platform::post_message(window, messages::EngineEndOfPlay, 1, 0);
    }
    // The outcome of the stream with this number (by default the latest one accepted).
    void stream_opened(int result) { stream_opened(result, streams_begun); }
    void stream_opened(int result, std::uint64_t number)
    {
        state = result == Success ? StatePlaying : StateNoChannel;
        platform::post_message(window, messages::EngineStreamOpened,
            static_cast<platform::WParam>(static_cast<platform::LParam>(result)),
            static_cast<platform::LParam>(number));
    }

    int count(std::string const& prefix) const
    {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](auto const& c) { return c.starts_with(prefix); }));
    }
    std::string last(std::string const& prefix) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->starts_with(prefix))
                return *it;
        return {};
    }

    platform::WindowHandle window { 0 }; // where the engine posts
    std::vector<std::string> calls;
    int state { StateOther };
    int position { 0 };
    int total { 200'000 };
    int channels { 2 };
    int bitrate { 128 };
    int sample_rate { 44'100 };
    float spectrum_level { 0.25f };
    std::uint64_t streams_begun { 0 };

private:
    void note(std::string call) { calls.push_back(std::move(call)); }

    int start(std::string const& path, int volume, bool stream)
    {
        note(std::string(stream ? "PlayUrl " : "Play ") + path + " " + std::to_string(volume));
        for (auto [marker, code] : { std::pair { "codec", result_code(EngineError::Codec) },
                 { "noinit", result_code(EngineError::NotInitialized) },
                 { "broken", result_code(EngineError::OutOfMemory) }, { "nowhere", int { UnsupportedKind } } })
            if (path.find(marker) != std::string::npos)
                return code;
        position = 0;
        if (stream) {
            state = StateStalled; // connecting
            total = 0;
            ++streams_begun;
        } else {
            state = StatePlaying;
        }
        return Success;
    }
};

} // namespace velmora::controller::test
