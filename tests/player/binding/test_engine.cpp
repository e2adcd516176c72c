// A playback engine for the binding tests: every export notes its call through the observer
// the test installs and answers a value made from its arguments.

#include <cctype>
#include <cstdint>
#include <string>

// extern "C" keeps the names unmangled so the binding can find them by name, and default
// visibility keeps them exported under hidden-by-default builds.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void (*g_observer)(char const*) = nullptr;
int g_state = 0;

void note(std::string const& call)
{
    // Calls made before a test installs an observer, or after it removes it with nullptr, are
    // dropped.
    if (g_observer)
        g_observer(call.c_str());
}

} // namespace

EXPORT void TestEngineObserve(void (*observer)(char const*))
{
    g_observer = observer;
}

EXPORT void TestEngineSetState(int state)
{
    g_state = state;
}

EXPORT int Initialize(std::uintptr_t window, int maximum_volume, int buffer_ms, int reserved, unsigned device_flags)
{
    note("Initialize " + std::to_string(window) + " " + std::to_string(maximum_volume) + " " + std::to_string(buffer_ms)
        + " " + std::to_string(reserved) + " " + std::to_string(device_flags));
    return -919;
}

EXPORT void Release()
{
    note("Release");
}

EXPORT int Play(char const* path, int volume, int pan, unsigned flags)
{
    note(std::string("Play ") + path);
    // Packs the arguments into decimal places: volume 5, pan 2 and flags 1 give 5 + 20 + 100 =
    // 125.
    return volume + pan * 10 + static_cast<int>(flags) * 100;
}

EXPORT int PlayUrl(char* url, int volume, int, unsigned)
{
    for (char* at = url; *at; ++at)
        *at = static_cast<char>(std::tolower(static_cast<unsigned char>(*at)));
    return volume;
}

EXPORT int Pause()
{
    return -920;
}

EXPORT int Stop()
{
    return -919;
}

EXPORT int SeekToPosition(int milliseconds)
{
    // Integer division truncates: 61,500 ms gives 61.
    return milliseconds / 1000;
}

EXPORT int GetCurrentPlayState()
{
    // Answers whatever TestEngineSetState stored last, and 0 until then.
    return g_state;
}

EXPORT int GetCurrentPlayTime()
{
    return 1234;
}

EXPORT int GetSampleRate()
{
    return 44100;
}

EXPORT int GetTotalPlayTime()
{
    return 5678;
}

EXPORT int SetVolume(int volume)
{
    return volume + 1;
}

EXPORT int GetBitrate()
{
    return 128;
}

EXPORT int SetEQualizerValue(int* sliders, int preamp)
{
    int sum = preamp;
    // Reads exactly ten sliders, so the caller's array must hold at least ten.
    for (int band = 0; band < 10; ++band)
        sum += sliders[band];
    return sum;
}

EXPORT int EnableEQualizer(int flag)
{
    return flag * 3;
}

EXPORT int GetSpectrumData1024(float* magnitudes)
{
    // Writes all 1,024 floats, so the caller's buffer needs room for that many.
    for (int index = 0; index < 1024; ++index)
        magnitudes[index] = static_cast<float>(index);
    return -919;
}
#ifndef WITHOUT_GET_STEREO
EXPORT int GetStereo()
{
    return 2;
}
#endif
