// A playback engine for the media-library panel's tests, loaded as TQSPlayer.so from a test
// program directory, as a panel reaches the engine the player made through its binding. It keeps a play state the way
// the real engine does (Play starts, Pause toggles, Stop stops), notes every call through the observer the test
// installs, and lets the test set the position, the length, the channel count, the rates and the spectrum's level, and
// end the song as the engine's watchdog would. Paths choose failures: "codec" a missing codec, "noinit" an engine not
// initialised, "broken" out of memory, and an address containing "nowhere" an unsupported kind.

#include "common/engine_codes.h"
#include "common/messages.h"
#include "platform/core/window.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void (*g_observer)(char const*) = nullptr;
std::uintptr_t g_window = 0;
int g_state = 0;
int g_position = 0;
int g_total = 200'000;
int g_channels = 2;
int g_bitrate = 128;
int g_sample_rate = 44100;
float g_spectrum_level = 0.25f;

void note(std::string const& call)
{
    if (g_observer)
        g_observer(call.c_str());
}

int start(char const* path, int volume, bool stream)
{
    note(std::string(stream ? "PlayUrl " : "Play ") + path + " " + std::to_string(volume));
    using namespace velmora::engine_codes;
    if (std::strstr(path, "codec"))
        return result_code(EngineError::Codec);
    if (std::strstr(path, "noinit"))
        return result_code(EngineError::NotInitialized);
    if (std::strstr(path, "broken"))
        return result_code(EngineError::OutOfMemory);
    if (std::strstr(path, "nowhere"))
        return UnsupportedKind;
    g_state = StatePlaying;
    g_position = 0;
    g_total = stream ? 0 : g_total;
    return -919;
}

} // namespace

EXPORT void StubEngineObserve(void (*observer)(char const*))
{
    g_observer = observer;
}
EXPORT void StubEngineSet(int state, int position, int total, int channels)
{
    g_state = state;
    g_position = position;
    g_total = total;
    g_channels = channels;
}
// Every value of the spectrum the engine hands out.
EXPORT void StubEngineSetSpectrum(float level)
{
    g_spectrum_level = level;
}
// The song ran out: the watchdog stops the channel and tells the window.
EXPORT void StubEngineFinish()
{
    g_state = 1;
    velmora::platform::post_message(g_window, velmora::messages::EngineEndOfPlay, 1, 0);
}

EXPORT int Initialize(std::uintptr_t window, int, int buffer_ms, int, unsigned)
{
    g_window = window;
    g_state = 0;
    note("Initialize " + std::to_string(buffer_ms));
    return -919;
}
EXPORT void Release()
{
    note("Release");
}
EXPORT int Play(char const* path, int volume, int, unsigned)
{
    return start(path, volume, false);
}
EXPORT int PlayUrl(char* url, int volume, int, unsigned)
{
    for (char* at = url; *at; ++at)
        *at = static_cast<char>(std::tolower(static_cast<unsigned char>(*at)));
    return start(url, volume, true);
}
EXPORT int Pause()
{
    note("Pause");
    if (g_state != 2 && g_state != 3)
        return -920;
    g_state = g_state == 2 ? 3 : 2;
    return -919;
}
EXPORT int Stop()
{
    note("Stop");
    g_state = 1;
    return -919;
}
EXPORT int SeekToPosition(int milliseconds)
{
    note("Seek " + std::to_string(milliseconds));
    g_position = milliseconds;
    return -919;
}
EXPORT int GetCurrentPlayState()
{
    return g_state;
}
EXPORT int GetCurrentPlayTime()
{
    return g_position;
}
EXPORT void StubEngineSetRates(int bitrate, int sample_rate)
{
    g_bitrate = bitrate;
    g_sample_rate = sample_rate;
}
EXPORT int GetSampleRate()
{
    return g_sample_rate;
}
EXPORT int GetTotalPlayTime()
{
    return g_total;
}
EXPORT int SetVolume(int volume)
{
    note("SetVolume " + std::to_string(volume));
    return -919;
}
EXPORT int GetBitrate()
{
    return g_bitrate;
}
EXPORT int SetEQualizerValue(int* sliders, int preamp)
{
    note("SetEQualizerValue " + std::to_string(sliders[0]) + " " + std::to_string(preamp));
    return -919;
}
EXPORT int EnableEQualizer(int flag)
{
    note("EnableEQualizer " + std::to_string(flag));
    return -919;
}
EXPORT int GetSpectrumData1024(float* magnitudes)
{
    std::fill(magnitudes, magnitudes + 1024, g_spectrum_level);
    return -919;
}
EXPORT int GetStereo()
{
    return g_channels;
}
