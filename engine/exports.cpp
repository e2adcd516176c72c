// The exports: thin calls into the one PlaybackEngine of the process.

#include "engine/exports.h"

#include "common/codepage.h"
#include "engine/playback_engine.h"
#include "engine/wav_extraction.h"

#include <cstring>

// C linkage and default visibility keep the names unmangled and reachable from outside the shared
// library.
#define VELMORA_EXPORT extern "C" __attribute__((visibility("default")))

using velmora::engine::PlaybackEngine;

namespace {
PlaybackEngine& engine()
{
    return PlaybackEngine::instance();
}
} // namespace

// The last two arguments are accepted and ignored.
VELMORA_EXPORT int Initialize(std::uintptr_t window, int max_volume, int buffer_ms, int, unsigned)
{
    return engine().initialize(window, max_volume, buffer_ms);
}

VELMORA_EXPORT void Release()
{
    engine().release();
}

// The player names files in its code page; names on disk are UTF-8.
VELMORA_EXPORT int Play(char const* path, int volume, int pan, unsigned)
{
    // A null path goes to the engine unchanged. Otherwise the code-page name is converted, and
    // file_name keeps the converted string alive for the whole play call.
    if (path == nullptr)
        return engine().play(nullptr, volume, pan);
    auto const file_name = velmora::common::to_fs_path(path).string();
    return engine().play(file_name.c_str(), volume, pan);
}

VELMORA_EXPORT int PlayUrl(char* url, int volume, int pan, unsigned)
{
    // The address is passed through without code-page conversion.
    return engine().play_url(url, volume, pan);
}

VELMORA_EXPORT int Pause()
{
    return engine().pause();
}

VELMORA_EXPORT int Stop()
{
    return engine().stop();
}

VELMORA_EXPORT int SeekToPosition(int milliseconds)
{
    return engine().seek(milliseconds);
}

VELMORA_EXPORT int GetCurrentPlayState()
{
    return engine().play_state();
}

VELMORA_EXPORT int GetCurrentPlayTime()
{
    return engine().play_time();
}

VELMORA_EXPORT int GetTotalPlayTime()
{
    return engine().total_time();
}

VELMORA_EXPORT int GetPan()
{
    return engine().pan();
}

VELMORA_EXPORT int GetSampleRate()
{
    return engine().sample_rate();
}

VELMORA_EXPORT int GetBitrate()
{
    return engine().bitrate();
}

VELMORA_EXPORT int GetVolume()
{
    return engine().volume();
}

VELMORA_EXPORT int SetPan(int pan)
{
    return engine().set_pan(pan);
}

VELMORA_EXPORT int SetVolume(int volume)
{
    return engine().set_volume(volume);
}

VELMORA_EXPORT int SetBufferSize(int milliseconds)
{
    return engine().set_buffer_size(milliseconds);
}

VELMORA_EXPORT int GetBufferSize()
{
    return engine().buffer_size();
}

VELMORA_EXPORT int GetPlayInfo(void* record)
{
    // A null record is refused before the engine is touched.
    if (record == nullptr)
        return velmora::engine::NullArgument;
    // The caller's buffer need not be aligned for the record.
    velmora::engine::PlayInfoRecord filled {};
    int result = engine().play_info(filled);
    // The record is copied only on Success, so a failing call leaves the caller's bytes unchanged.
    if (result == velmora::engine::Success)
        std::memcpy(record, &filled, sizeof filled);
    return result;
}

VELMORA_EXPORT int SetEQualizerValue(int* sliders, int preamp_slider)
{
    return engine().set_equalizer_values(sliders, preamp_slider);
}

VELMORA_EXPORT int EnableEQualizer(int flag)
{
    return engine().enable_equalizer(flag);
}

VELMORA_EXPORT int GetSpectrumData1024(float* magnitudes)
{
    return engine().spectrum(magnitudes);
}

VELMORA_EXPORT int GetStereo()
{
    return engine().stereo();
}

VELMORA_EXPORT int GetRaw(char const* source, char const* wav_path)
{
    // GetRaw answers 1 or 0 rather than an engine code; a null argument gives 0.
    if (source == nullptr || wav_path == nullptr)
        return 0;
    // Both names are converted from the player's code page before extraction.
    return velmora::engine::extract_wav(velmora::common::to_fs_path(source), velmora::common::to_fs_path(wav_path)) ? 1
                                                                                                                    : 0;
}
