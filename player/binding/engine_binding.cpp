/*
 * Wraps the playback engine's exports, each through call_engine, which first checks that a module
 * is loaded and then calls the export with engine_export_missing as the fallback, so callers see
 * one code space for both failures and the engine's own answers. Unloading is overridden so that
 * Release runs before the module goes, and the destructor routes through that same path. is_active
 * builds on the play-state query.
 */
#include "player/binding/engine_binding.h"

namespace velmora::binding {

namespace {

using InitializeFunction = int(platform::WindowHandle, int, int, int, unsigned);
using ReleaseFunction = void();
using PlayFunction = int(char const*, int, int, unsigned);
using PlayUrlFunction = int(char*, int, int, unsigned);
using QueryFunction = int();
using IntFunction = int(int);
using SetEQualizerValueFunction = int(int*, int);
using GetSpectrumData1024Function = int(float*);

} // namespace

// Calling unload here means Release runs even when the owner never unloads explicitly.
EngineBinding::~EngineBinding()
{
    unload();
}

bool EngineBinding::unload()
{
    // With nothing loaded this returns false without calling Release, so a second unload, or the
    // destructor after an explicit unload, does nothing.
    if (!is_loaded())
        return false;
    // Release has to run while the module is still mapped; after ModuleBinding::unload the export
    // could not be reached.
    call_void<ReleaseFunction>("Release");
    return ModuleBinding::unload();
}

template<typename Function, typename... Arguments>
int EngineBinding::call_engine(char const* export_name, Arguments... arguments)
{
    // This check is kept separate from call's fallback so that "not loaded" and "export missing"
    // answer different codes.
    if (!is_loaded())
        return engine_not_loaded;
    return call<Function>(export_name, engine_export_missing, arguments...);
}

int EngineBinding::initialize(
    platform::WindowHandle window, int maximum_volume, int buffer_ms, int reserved, unsigned device_flags)
{
    return call_engine<InitializeFunction>("Initialize", window, maximum_volume, buffer_ms, reserved, device_flags);
}

int EngineBinding::play(char const* path, int volume, int pan, unsigned flags)
{
    return call_engine<PlayFunction>("Play", path, volume, pan, flags);
}

int EngineBinding::play_url(char* url, int volume, int pan, unsigned flags)
{
    return call_engine<PlayUrlFunction>("PlayUrl", url, volume, pan, flags);
}

int EngineBinding::pause()
{
    return call_engine<QueryFunction>("Pause");
}

int EngineBinding::stop()
{
    return call_engine<QueryFunction>("Stop");
}

int EngineBinding::seek_to_position(int milliseconds)
{
    return call_engine<IntFunction>("SeekToPosition", milliseconds);
}

int EngineBinding::get_current_play_state()
{
    return call_engine<QueryFunction>("GetCurrentPlayState");
}

int EngineBinding::get_current_play_time()
{
    return call_engine<QueryFunction>("GetCurrentPlayTime");
}

int EngineBinding::get_sample_rate()
{
    return call_engine<QueryFunction>("GetSampleRate");
}

int EngineBinding::get_total_play_time()
{
    return call_engine<QueryFunction>("GetTotalPlayTime");
}

int EngineBinding::set_volume(int volume)
{
    return call_engine<IntFunction>("SetVolume", volume);
}

int EngineBinding::get_bitrate()
{
    return call_engine<QueryFunction>("GetBitrate");
}

int EngineBinding::enable_equalizer(int flag)
{
    return call_engine<IntFunction>("EnableEQualizer", flag);
}

int EngineBinding::get_stereo()
{
    return call_engine<QueryFunction>("GetStereo");
}

int EngineBinding::set_equalizer_value(int* sliders, int preamp_slider)
{
    // sliders must point at the ten slider values the engine reads.
    return call_engine<SetEQualizerValueFunction>("SetEQualizerValue", sliders, preamp_slider);
}

int EngineBinding::get_spectrum_data_1024(float* magnitudes)
{
    return call_engine<GetSpectrumData1024Function>("GetSpectrumData1024", magnitudes);
}

bool EngineBinding::is_active()
{
    // With no module the state is engine_not_loaded, which matches neither playing nor paused, so
    // the answer is false.
    int const state = get_current_play_state();
    return state == engine_codes::StatePlaying || state == engine_codes::StatePaused;
}

} // namespace velmora::binding
