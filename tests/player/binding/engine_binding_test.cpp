/*
 * Checks EngineBinding against the test engine modules in the "empty", "full" and "partial"
 * program folders. Each wrapper is run from one shared table and its answer compared with what
 * that module gives, or with engine_not_loaded or engine_export_missing. Other cases observe the
 * engine's own hooks to check that Release comes on destruction, that is_active follows the play
 * state, and that PlayUrl may rewrite its buffer. LazyBinding caches its first load until reset().
 */
#include "binding_fixture.h"
#include "player/binding/engine_binding.h"

#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <vector>

namespace velmora::binding::test {
namespace {

// Filled by the engine's observer callback. The callback is a lambda with no captures, passed as a
// plain function pointer, so the list must live at namespace scope.
std::vector<std::string> g_engine_calls;

// Every playback wrapper with what the test engine answers.
struct Wrapper {
    char const* name;
    std::function<int(EngineBinding&)> call;
    int answer;
};

// The sliders, spectrum and url arrays are static so that the pointers passed to the engine
// outlive every call. The url is a writable array because PlayUrl may change it in place.
std::vector<Wrapper> const& playback_wrappers()
{
    static int sliders[10] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    static float spectrum[1024];
    static char url[] = "HTTP://Radio.Example/Stream";
    static std::vector<Wrapper> const wrappers = {
        { "Initialize",
            [](EngineBinding& e) {
                // 0x10001 reaches the engine as 65537, as the recorded "Initialize 65537 255 500
                // 196610 0" shows.
                return e.initialize(0x10001, engine_maximum_volume, 500, engine_reserved_argument, engine_device_flags);
            },
            -919 },
        { "Play", [](EngineBinding& e) { return e.play("/music/song.mp3", 1, 2, 3); }, 321 },
        { "PlayUrl", [](EngineBinding& e) { return e.play_url(url, 200, 0, 0); }, 200 },
        { "Pause", [](EngineBinding& e) { return e.pause(); }, -920 },
        { "Stop", [](EngineBinding& e) { return e.stop(); }, -919 },
        { "SeekToPosition", [](EngineBinding& e) { return e.seek_to_position(42000); }, 42 },
        { "GetCurrentPlayState", [](EngineBinding& e) { return e.get_current_play_state(); }, 0 },
        { "GetCurrentPlayTime", [](EngineBinding& e) { return e.get_current_play_time(); }, 1234 },
        { "GetSampleRate", [](EngineBinding& e) { return e.get_sample_rate(); }, 44100 },
        { "GetTotalPlayTime", [](EngineBinding& e) { return e.get_total_play_time(); }, 5678 },
        { "SetVolume", [](EngineBinding& e) { return e.set_volume(99); }, 100 },
        { "GetBitrate", [](EngineBinding& e) { return e.get_bitrate(); }, 128 },
        { "SetEQualizerValue", [](EngineBinding& e) { return e.set_equalizer_value(sliders, 100); }, 155 },
        { "EnableEQualizer", [](EngineBinding& e) { return e.enable_equalizer(1); }, 3 },
        { "GetSpectrumData1024", [](EngineBinding& e) { return e.get_spectrum_data_1024(spectrum); }, -919 },
        { "GetStereo", [](EngineBinding& e) { return e.get_stereo(); }, 2 },
    };
    return wrappers;
}

TEST(EngineBinding, WithoutTheEngineModuleEveryWrapperAnswersNotLoaded)
{
    ProgramDirectory directory("empty");
    LazyBinding<EngineBinding> engine;
    auto& binding = engine.ensure();
    EXPECT_FALSE(binding.is_loaded());
    for (auto const& wrapper : playback_wrappers())
        EXPECT_EQ(wrapper.call(binding), engine_not_loaded) << wrapper.name;
    EXPECT_FALSE(binding.is_active());
    EXPECT_FALSE(binding.unload());
    // The failed load is written to the trace under the module's name.
    EXPECT_NE(directory.trace().find("Fail to Loading - TQSPlayer.so"), std::string::npos) << directory.trace();
}

TEST(EngineBinding, EveryWrapperPassesItsArgumentsAndAnswersTheEngine)
{
    ProgramDirectory directory("full");
    LazyBinding<EngineBinding> engine;
    auto& binding = engine.ensure();
    ASSERT_TRUE(binding.is_loaded());
    for (auto const& wrapper : playback_wrappers())
        EXPECT_EQ(wrapper.call(binding), wrapper.answer) << wrapper.name;
    // With every export present and loaded, nothing at all is traced.
    EXPECT_EQ(directory.trace(), "");
}

TEST(EngineBinding, AMissingExportAnswersMissingForThatWrapperOnly)
{
    ProgramDirectory directory("partial");
    LazyBinding<EngineBinding> engine;
    auto& binding = engine.ensure();
    ASSERT_TRUE(binding.is_loaded());
    for (auto const& wrapper : playback_wrappers()) {
        // In the "partial" folder only GetStereo is missing; every other wrapper still gives the
        // engine's answer.
        int const expected = std::strcmp(wrapper.name, "GetStereo") == 0 ? engine_export_missing : wrapper.answer;
        EXPECT_EQ(wrapper.call(binding), expected) << wrapper.name;
    }
    // GetStereo is asked for once more so the test can show that a second call adds no second
    // trace line.
    binding.get_stereo();
    // Traced once, however often it is asked for.
    auto const trace = directory.trace();
    auto const first = trace.find("TQSPlayer.so has no export GetStereo");
    ASSERT_NE(first, std::string::npos) << trace;
    // The message "TQSPlayer.so has no export GetStereo" is 36 characters long, so searching from
    // 40 past its start skips it. Any later "GetStereo" would be a repeated trace.
    EXPECT_EQ(trace.find("GetStereo", first + 40), std::string::npos) << trace;
}

TEST(EngineBinding, ReleaseComesJustBeforeUnloadingAndTheActiveTestReadsThePlayState)
{
    ProgramDirectory directory("full");
    g_engine_calls.clear();
    {
        LazyBinding<EngineBinding> engine;
        auto& binding = engine.ensure();
        // The engine module's own hooks, reached the way the binding reaches exports.
        void* module = dlopen((programs / "full" / "TQSPlayer.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module, nullptr);
        reinterpret_cast<void (*)(void (*)(char const*))>(dlsym(module, "TestEngineObserve"))(
            [](char const* call) { g_engine_calls.emplace_back(call); });
        auto* set_state = reinterpret_cast<void (*)(int)>(dlsym(module, "TestEngineSetState"));
        dlclose(module);

        binding.initialize(0x10001, engine_maximum_volume, 500, engine_reserved_argument, engine_device_flags);
        binding.play("/music/a.ogg", 255, 0, 0);
        // Play states 2 and 3 count as active; 1, 0 and -911 do not.
        std::pair<int, bool> const states[] = { { 2, true }, { 3, true }, { 1, false }, { 0, false }, { -911, false } };
        for (auto [state, active] : states) {
            set_state(state);
            EXPECT_EQ(binding.is_active(), active) << state;
        }
    }
    // Release comes last, after Play, from the binding's destruction at the end of the block.
    EXPECT_EQ(g_engine_calls,
        (std::vector<std::string> { "Initialize 65537 255 500 196610 0", "Play /music/a.ogg", "Release" }));
}

TEST(EngineBinding, PlayUrlLetsTheEngineChangeTheUrlInPlace)
{
    ProgramDirectory directory("full");
    EngineBinding binding;
    ASSERT_TRUE(binding.load(ModuleBinding::module_path(EngineBinding::system_name)));
    char url[] = "MMS://Host/Live";
    binding.play_url(url, 1, 0, 0);
    // The engine rewrote the caller's buffer in place, here to lower case.
    EXPECT_STREQ(url, "mms://host/live");
}

TEST(LazyBinding, AFailedLoadIsNotRetried)
{
    auto const folder = std::filesystem::path(::testing::TempDir()) / ("binding-lazy-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    setenv("VELMORA_PROGRAM_DIR", folder.c_str(), 1);
    LazyBinding<EngineBinding> engine;
    // get() gives null until ensure() has made the binding.
    EXPECT_EQ(engine.get(), nullptr);
    auto& first = engine.ensure();
    EXPECT_FALSE(first.is_loaded());
    // The module appears later: the binding keeps answering as not loaded.
    std::filesystem::copy_file(programs / "full" / "TQSPlayer.so", folder / "TQSPlayer.so");
    auto& again = engine.ensure();
    // ensure() hands back the same object and does not try the load again, so the newly copied
    // module stays unused.
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again.get_stereo(), engine_not_loaded);
    // reset() drops the cached binding, and the next ensure() loads afresh. It now finds the
    // module, which answers 2 for GetStereo.
    engine.reset();
    EXPECT_EQ(engine.ensure().get_stereo(), 2);
    engine.reset();
    unsetenv("VELMORA_PROGRAM_DIR");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace velmora::binding::test
