#pragma once
// The 24 exports of TQSPlayer.so, C linkage, looked up by name at run time. Results are the
// engine's codes (common/engine_codes.h); times are milliseconds, volume
// 0..the maximum given to Initialize, pan -100..100, bitrates kbps, rates Hz. All calls come
// from the thread that owns the window given to Initialize.
//
// Callers load the module and look the names up; the *Function types below spell each
// export's signature for them: dlsym(module, "Play") as PlayFunction*.

#include <cstdint>

extern "C" {
// window: a window of the system layer, told about the end of a song (0x403), the outcome of
// each PlayUrl (0x404) and stream texts (0x1279). reserved and device_flags are accepted and
// ignored.
int Initialize(std::uintptr_t window, int max_volume, int buffer_ms, int reserved, unsigned device_flags);
void Release();
int Play(char const* path, int volume, int pan, unsigned flags); // flags: accepted, ignored
// url is lower-cased in place. Returns at once: -919 means the stream is being opened and its
// outcome follows as 0x404 (common/messages.h EngineStreamOpened); any other code, nothing follows.
int PlayUrl(char* url, int volume, int pan, unsigned flags);
int Pause();
int Stop();
int SeekToPosition(int milliseconds);
int GetCurrentPlayState();
int GetCurrentPlayTime();
int GetTotalPlayTime();
int GetPan();
int GetSampleRate();
int GetBitrate();
int GetVolume();
int SetPan(int pan);
int SetVolume(int volume);
int SetBufferSize(int milliseconds);
int GetBufferSize();
int GetPlayInfo(void* record); // 24 bytes: see PlayInfoRecord in engine/playback_engine.h
int SetEQualizerValue(int* sliders, int preamp_slider);
int EnableEQualizer(int flag);
int GetSpectrumData1024(float* magnitudes);
int GetStereo();
int GetRaw(char const* source, char const* wav_path);
}

namespace velmora::engine::exports {

using InitializeFunction = int(std::uintptr_t, int, int, int, unsigned);
using ReleaseFunction = void();
using PlayFunction = int(char const*, int, int, unsigned);
using PlayUrlFunction = int(char*, int, int, unsigned);
using NoArgumentFunction = int(); // Pause, Stop and every Get... without arguments
using IntArgumentFunction = int(int); // SeekToPosition, SetPan, SetVolume, SetBufferSize, EnableEQualizer
using GetPlayInfoFunction = int(void*);
using SetEQualizerValueFunction = int(int*, int);
using GetSpectrumData1024Function = int(float*);
using GetRawFunction = int(char const*, char const*);

} // namespace velmora::engine::exports
