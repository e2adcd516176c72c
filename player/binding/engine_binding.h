#pragma once
// The playback engine, TQSPlayer.so. Every wrapper answers the engine's own codes; with no
// module loaded it answers -915 and with the export missing -911, the numbers the engine uses
// for "no window" and "no channel", so callers test one code space. Release is called just
// before the module is unloaded.

#include "common/engine_codes.h"
#include "platform/core/window.h"
#include "player/binding/module_binding.h"

namespace velmora::binding {

// Results the binding adds to the engine's code space.
inline constexpr int engine_not_loaded = engine_codes::NoWindow;
inline constexpr int engine_export_missing = engine_codes::NoChannel;
inline constexpr int engine_success = engine_codes::Success;

// The values the player gives Initialize besides its window and buffer length.
inline constexpr int engine_maximum_volume = 255;
inline constexpr int engine_reserved_argument = 0x30002;
inline constexpr unsigned engine_device_flags = 0;

class EngineBinding final : public ModuleBinding {
public:
    static constexpr std::string_view system_name = "TQSPlayer.dll";

    ~EngineBinding() override;
    bool unload() override; // Release, then unload

    int initialize(
        platform::WindowHandle window, int maximum_volume, int buffer_ms, int reserved, unsigned device_flags);
    int play(char const* path, int volume, int pan, unsigned flags);
    int play_url(char* url, int volume, int pan, unsigned flags); // the engine lower-cases url in place
    int pause();
    int stop();
    int seek_to_position(int milliseconds);
    int get_current_play_state();
    int get_current_play_time();
    int get_sample_rate();
    int get_total_play_time();
    int set_volume(int volume);
    int get_bitrate();
    int set_equalizer_value(int* sliders, int preamp_slider); // SetEQualizerValue: ten slider values
    int enable_equalizer(int flag);
    int get_spectrum_data_1024(float* magnitudes);
    int get_stereo();

    // Playing (state 2) or paused (state 3).
    bool is_active();

private:
    template<typename Function, typename... Arguments> int call_engine(char const* export_name, Arguments... arguments);
};

} // namespace velmora::binding
