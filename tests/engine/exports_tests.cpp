// The 24 exports through TQSPlayer.so, as the player calls them, on the null sink.

#include "common/messages.h"
#include "engine/codes.h"
#include "tests/engine/engine_under_test.h"
#include "tests/engine/test_material.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using test::EngineUnderTest;

constexpr int success = -919;

TEST(Exports, AllTwentyFourByName)
{
    EngineUnderTest engine;
    for (auto const* name : { "Initialize", "Release", "Play", "PlayUrl", "Pause", "Stop", "SeekToPosition",
             "GetCurrentPlayState", "GetCurrentPlayTime", "GetTotalPlayTime", "GetPan", "GetSampleRate", "GetBitrate",
             "GetVolume", "SetPan", "SetVolume", "SetBufferSize", "GetBufferSize", "GetPlayInfo", "SetEQualizerValue",
             "EnableEQualizer", "GetSpectrumData1024", "GetStereo", "GetRaw" })
        EXPECT_NE(engine.symbol(name), nullptr) << name;
}

TEST(Exports, InitializeAndTheIdleEngine)
{
    EngineUnderTest engine;
    EXPECT_EQ(engine.call("GetCurrentPlayState"), 0);
    EXPECT_EQ(engine.call("Pause"), -920);
    EXPECT_EQ(engine.call("Stop"), -920);
    EXPECT_EQ(engine.call("SeekToPosition", 1000), -920);
    EXPECT_EQ(engine.call("GetCurrentPlayTime"), 0);
    EXPECT_EQ(engine.call("GetStereo"), -912);
    std::array<float, 1024> bins {};
    EXPECT_EQ(engine.spectrum(bins.data()), -912);
    EXPECT_EQ(engine.call("SetVolume", 100), success);
    EXPECT_EQ(engine.call("GetVolume"), 100);
    EXPECT_EQ(engine.call("SetPan", -40), success);
    EXPECT_EQ(engine.call("GetPan"), -40);
    EXPECT_EQ(engine.call("SetBufferSize", 2000), success);
    EXPECT_EQ(engine.call("GetBufferSize"), 2000);
    EXPECT_EQ(engine.call("EnableEQualizer", 1), 1);
    EXPECT_EQ(engine.call("EnableEQualizer", 0), 0);
    EXPECT_EQ(engine.set_equalizer(std::vector<int>(10, 12), 12), success);
    EXPECT_EQ(reinterpret_cast<int (*)(int*, int)>(engine.symbol("SetEQualizerValue"))(nullptr, 12), -912);

    EXPECT_EQ(engine.initialize(0), -915);
    EXPECT_EQ(engine.play(test::material("sweep.mp3")), -933) << "the player tells the user: not initialised";
    // A failed open leaves the source without a channel.
    EXPECT_EQ(engine.call("GetCurrentPlayState"), -911);
    EXPECT_EQ(engine.initialize(engine.window()), success);
    EXPECT_EQ(engine.play(test::material("sweep.mp3")), success);
}

TEST(Exports, KindsDecideTheSource)
{
    auto directory = test::scratch_directory();
    std::filesystem::copy_file(test::material("sweep.mp3"), directory / "LOUD.MP3");
    std::filesystem::create_directories(directory / "my.music");
    test::write_file(directory / "my.music" / "song", test::read_file(test::material("sweep.mp3")));
    test::write_file(directory / "song.ape", "MAC ");
    // AIFF under either of its extensions, in any case, as the player and the play list take it.
    std::filesystem::copy_file(test::material("sweep.aif"), directory / "long.AIFF");
    std::filesystem::copy_file(test::material("sweep.aif"), directory / "short.aif");

    EngineUnderTest engine;
    for (char const* name : { "long.AIFF", "short.aif", "LOUD.MP3" })
        EXPECT_EQ(engine.play((directory / name).string()), success) << name;
    EXPECT_EQ(engine.call("GetCurrentPlayState"), 2);
    // Another kind frees the playing source first; nothing plays afterwards.
    EXPECT_EQ(engine.play((directory / "song.ape").string()), -924);
    EXPECT_EQ(engine.call("GetCurrentPlayState"), 0);
    EXPECT_EQ(engine.call("GetStereo"), -912);
    EXPECT_EQ(engine.play((directory / "my.music" / "song").string()), -924);
    EXPECT_EQ(engine.play("no-dot-at-all"), -924);
    EXPECT_EQ(
        reinterpret_cast<int (*)(char const*, int, int, unsigned)>(engine.symbol("Play"))(nullptr, 255, 0, 0), -912);
    EXPECT_EQ(reinterpret_cast<int (*)(char*, int, int, unsigned)>(engine.symbol("PlayUrl"))(nullptr, 255, 0, 0), -912);
}

struct KindCase {
    char const* material;
    int rate;
    int channels;
    int bitrate_low;
    int bitrate_high;
};

TEST(Exports, PlaysEveryKind)
{
    KindCase const cases[] = {
        { "sweep.mp3", 44100, 2, 125, 135 },
        { "sweep-vbr.mp3", 44100, 2, 40, 260 },
        { "sweep.mp2", 44100, 2, 185, 200 },
        { "layer1.mp1", 44100, 2, 125, 129 },
        { "sweep.ogg", 44100, 2, 40, 200 },
        { "sweep.wav", 44100, 2, 1411, 1413 },
        { "sweep-8bit.wav", 44100, 2, 705, 707 },
        { "sweep.aif", 44100, 2, 1411, 1413 },
        { "sweep.wma", 44100, 2, 100, 160 },
        { "mono.mp3", 22050, 1, 62, 70 },
    };
    EngineUnderTest engine;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.material);
        auto path = test::material(c.material);
        ASSERT_EQ(engine.play(path), success);
        EXPECT_EQ(engine.call("GetCurrentPlayState"), 2);
        auto reference_ms
            = static_cast<double>(test::ffmpeg_decode(path, c.channels).size()) / c.channels / c.rate * 1000;
        EXPECT_NEAR(engine.call("GetTotalPlayTime"), reference_ms, c.material == std::string("sweep.wma") ? 50 : 1);
        EXPECT_EQ(engine.call("GetSampleRate"), c.rate);
        EXPECT_EQ(engine.call("GetStereo"), c.channels);
        EXPECT_GE(engine.call("GetBitrate"), c.bitrate_low);
        EXPECT_LE(engine.call("GetBitrate"), c.bitrate_high);
        std::array<std::uint32_t, 6> info {};
        auto play_info = reinterpret_cast<int (*)(void*)>(engine.symbol("GetPlayInfo"));
        EXPECT_EQ(play_info(nullptr), -912);
        ASSERT_EQ(play_info(info.data()), success);
        EXPECT_EQ(info[0], static_cast<std::uint32_t>(c.rate));
        EXPECT_EQ(info[1], static_cast<std::uint32_t>(c.channels));
    }
}

TEST(Exports, SeekPauseAndStop)
{
    EngineUnderTest engine;
    ASSERT_EQ(engine.play(test::material("sweep.mp3")), success);
    EXPECT_EQ(engine.call("SeekToPosition", 1500), success);
    EXPECT_EQ(engine.call("GetCurrentPlayTime"), 1500);
    engine.pump_for(200ms);
    // The clock moves on while the test thread runs; a busy machine only makes it later.
    EXPECT_GE(engine.call("GetCurrentPlayTime"), 1650);
    EXPECT_LE(engine.call("GetCurrentPlayTime"), 2100);
    EXPECT_EQ(engine.call("SeekToPosition", 60'000), result_code(EngineError::Position));

    EXPECT_EQ(engine.call("Pause"), success);
    EXPECT_EQ(engine.call("GetCurrentPlayState"), 3);
    engine.pump_for(100ms);
    auto held = engine.call("GetCurrentPlayTime");
    engine.pump_for(150ms);
    EXPECT_EQ(engine.call("GetCurrentPlayTime"), held);
    EXPECT_EQ(engine.call("Pause"), success); // the second pause resumes
    EXPECT_EQ(engine.call("GetCurrentPlayState"), 2);
    engine.pump_for(150ms);
    EXPECT_GT(engine.call("GetCurrentPlayTime"), held + 80);

    EXPECT_EQ(engine.call("Pause"), success);
    EXPECT_EQ(engine.call("Stop"), success); // a paused song is stopped too
    EXPECT_EQ(engine.call("GetCurrentPlayState"), -911);
    for (auto const* query : { "Stop", "Pause", "GetCurrentPlayTime", "GetTotalPlayTime", "GetStereo" })
        EXPECT_EQ(engine.call(query), -911) << query;
    EXPECT_EQ(engine.call("SeekToPosition", 0), -911);
    std::array<float, 1024> bins {};
    EXPECT_EQ(engine.spectrum(bins.data()), -911);
    EXPECT_EQ(engine.call("GetSampleRate"), 44100); // the last rate known
}

// The watchdog posts exactly one end-of-play message per Play, and none while paused.
TEST(Exports, OneEndOfPlayPerPlay)
{
    EngineUnderTest engine;
    auto song = test::material("short.mp3");
    ASSERT_EQ(engine.play(song), success);
    ASSERT_TRUE(engine.pump_until([&] { return engine.count(messages::EngineEndOfPlay) == 1; }, 4s));
    auto const& end = engine.posted().back();
    EXPECT_EQ(end.wparam, 1U);
    EXPECT_EQ(end.lparam, 0);
    EXPECT_EQ(engine.call("GetCurrentPlayState"), 1);
    EXPECT_EQ(engine.call("GetCurrentPlayTime"), engine.call("GetTotalPlayTime"));
    EXPECT_EQ(engine.call("Pause"), -920);
    EXPECT_EQ(engine.call("Stop"), success); // a finished song is left as it is
    EXPECT_EQ(engine.call("GetCurrentPlayState"), 1);
    engine.pump_for(1500ms);
    EXPECT_EQ(engine.count(messages::EngineEndOfPlay), 1U);

    ASSERT_EQ(engine.play(song), success);
    engine.pump_for(500ms);
    EXPECT_EQ(engine.call("Pause"), success);
    engine.pump_for(2500ms);
    EXPECT_EQ(engine.count(messages::EngineEndOfPlay), 1U);
    EXPECT_EQ(engine.call("Pause"), success);
    EXPECT_TRUE(engine.pump_until([&] { return engine.count(messages::EngineEndOfPlay) == 2; }, 3s));
}

TEST(Exports, SpectrumOfAFullScaleSine)
{
    EngineUnderTest engine;
    ASSERT_EQ(engine.play(test::material("bin-sine.wav"), 60), success);
    engine.pump_for(400ms);
    std::array<float, 1024> bins {};
    EXPECT_EQ(engine.spectrum(nullptr), -912);
    ASSERT_EQ(engine.spectrum(bins.data()), success);
    auto peak = std::max_element(bins.begin(), bins.end());
    EXPECT_EQ(peak - bins.begin(), 46);
    EXPECT_NEAR(*peak, 1.0, 0.03); // the volume does not scale the spectrum
}

// With the equalizer flat the samples leave untouched; slider 0 on band 4 raises its centre by
// 12 dB, and the values stored before a Play are installed on the new channel.
TEST(Exports, EqualizerOnTheSamples)
{
    auto directory = test::scratch_directory();
    auto capture = directory / "captured.wav";
    setenv("VELMORA_AUDIO", ("capture:" + capture.string()).c_str(), 1);
    EngineUnderTest engine;
    auto played = [&](std::vector<int> sliders, int preamp) {
        EXPECT_EQ(engine.set_equalizer(sliders, preamp), success);
        EXPECT_EQ(engine.call("EnableEQualizer", 1), 1);
        EXPECT_EQ(engine.play(test::material("band4-sine.wav")), success);
        EXPECT_TRUE(engine.pump_until([&] { return engine.call("GetCurrentPlayState") == 1; }, 4s));
        EXPECT_EQ(engine.call("Stop"), success);
        auto bytes = test::read_file(capture);
        std::vector<float> samples((bytes.size() - 44) / 4);
        std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 4);
        return samples;
    };
    auto original = test::ffmpeg_decode(test::material("band4-sine.wav"));
    auto flat = played(std::vector<int>(10, 12), 12);
    ASSERT_EQ(flat.size(), original.size());
    auto mismatch = std::mismatch(flat.begin(), flat.end(), original.begin());
    EXPECT_EQ(mismatch.first, flat.end()) << "first difference at sample " << (mismatch.first - flat.begin()) << ": "
                                          << *mismatch.first << " against " << *mismatch.second;
    auto raised = played({ 12, 12, 12, 12, 0, 12, 12, 12, 12, 12 }, 12);
    EXPECT_NEAR(20 * std::log10(test::rms(raised, 20000) / test::rms(original, 20000)), 12, 0.5);
    auto quieter = played(std::vector<int>(10, 12), 24);
    EXPECT_NEAR(20 * std::log10(test::rms(quieter, 20000) / test::rms(original, 20000)), -12, 0.5);
    // Sliders at the ends of the integer range: loud or silent, but always numbers.
    for (int extreme : { std::numeric_limits<int>::min(), std::numeric_limits<int>::max() }) {
        auto wild = played(std::vector<int>(10, extreme), extreme);
        EXPECT_TRUE(std::ranges::all_of(wild, [](float sample) { return std::isfinite(sample); })) << extreme;
    }
    unsetenv("VELMORA_AUDIO");
}

TEST(Exports, RawExtraction)
{
    auto directory = test::scratch_directory();
    EngineUnderTest engine;
    EXPECT_EQ(engine.raw(test::material("twenty.mp3"), (directory / "twenty.wav").string()), 0);
    EXPECT_FALSE(std::filesystem::exists(directory / "twenty.wav"));
    EXPECT_EQ(engine.raw(test::material("long.mp3"), (directory / "long.wav").string()), 1);
    EXPECT_EQ(std::filesystem::file_size(directory / "long.wav"), 44U + 5'320'000U);
    EXPECT_EQ(reinterpret_cast<int (*)(char const*, char const*)>(engine.symbol("GetRaw"))(nullptr, nullptr), 0);
}

// The player hands over paths as texts of its code page; names on disk are UTF-8. The engine
// keeps the code page it finds at its first use, so this runs in a process of its own.
TEST(Exports, PathsInTheLegacyCodePage)
{
    auto directory = test::scratch_directory();
    std::filesystem::copy_file(test::material("long.mp3"), directory / "\xEB\x85\xB8\xEB\x9E\x98.mp3"); // a Korean name
    auto const in_legacy_code_page = [&] {
        ::setenv("VELMORA_CODEPAGE", "CP949", 1);
        EngineUnderTest engine;
        auto const song = (directory / "\xB3\xEB\xB7\xA1.mp3").string(); // the same name in CP949
        bool const ok = engine.play(song) == success && engine.call("Stop") == success
            && engine.raw(song, (directory / "\xB3\xEB\xB7\xA1.wav").string()) == 1;
        std::_Exit(ok ? 0 : 1);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(in_legacy_code_page(), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(std::filesystem::exists(directory / "\xEB\x85\xB8\xEB\x9E\x98.wav"));
}

TEST(Exports, HostileFilesGiveTheirCodes)
{
    auto directory = test::scratch_directory();
    auto wav = test::read_file(test::material("sweep.wav"));
    auto huge = wav;
    auto data = huge.find("data");
    huge.replace(data + 4, 4, std::string("\xC8\xFF\xFF\xFF", 4));
    std::string garbage;
    for (int i = 0; i < 70000; ++i)
        garbage.push_back(static_cast<char>((i * 7919 + 13) % 251));
    // A header may claim any rate; the engine plays only rates a device could.
    auto with_rate = [&](std::uint32_t rate) {
        auto file = wav;
        auto format = file.find("fmt ");
        for (int i = 0; i < 4; ++i)
            file[format + 12 + i] = static_cast<char>(rate >> (8 * i));
        return file;
    };
    std::string shortcut("RIFF\x24\x00\x00\x00"
                         "CDDAfmt \x18\x00\x00\x00\x01\x00\x02\x00",
        24);
    test::write_file(directory / "empty.mp3", "");
    test::write_file(directory / "garbage.mp3", garbage);
    test::write_file(directory / "garbage.wma", garbage);
    test::write_file(directory / "ogg.mp3", test::read_file(test::material("sweep.ogg")));
    test::write_file(directory / "speex.ogg", test::read_file(test::material("speex.ogg")));
    test::write_file(directory / "opus.ogg", test::read_file(test::material("opus.ogg")));
    test::write_file(directory / "flac.m4a", test::read_file(test::material("sweep.flac")));
    test::write_file(directory / "garbage.flac", garbage);
    test::write_file(directory / "garbage.opus", "OggS" + garbage);
    test::write_file(directory / "garbage.m4a",
        std::string("\0\0\0\x20"
                    "ftypM4A ",
            12)
            + garbage);
    test::write_file(directory / "cut.wav", wav.substr(0, 30));
    test::write_file(directory / "cut.mp3", test::read_file(test::material("sweep.mp3")).substr(0, 3000));
    test::write_file(directory / "huge.wav", huge);
    test::write_file(directory / "eight-hertz.wav", with_rate(8));
    test::write_file(directory / "two-gigahertz.wav", with_rate(2'000'000'000));
    test::write_file(directory / "Track02.cda", shortcut + std::string(20, '\0'));
    test::write_file(directory / "text.cda", "no shortcut");
    std::filesystem::create_directories(directory / "folder.mp3");

    struct Case {
        char const* name;
        int expected;
    };
    // Where the player tells failures apart, the numbers are written out: they are what it tests.
    Case const cases[] = {
        { "empty.mp3", result_code(EngineError::EmptyFile) },
        { "garbage.mp3", -966 }, // no file format the engine knows
        { "garbage.wma", -966 },
        { "speex.ogg", -969 }, // a known container, but no decoder for its coding: "CODEC ERROR"
        { "opus.ogg", success }, // Opus, whatever the name says
        { "flac.m4a", success },
        { "garbage.flac", -966 },
        { "garbage.opus", -969 }, // "OggS" and no stream the engine has a decoder for
        { "garbage.m4a", -966 },
        { "ogg.mp3", success },
        { "cut.wav", result_code(EngineError::DamagedData) },
        { "cut.mp3", success },
        { "huge.wav", success },
        { "eight-hertz.wav", -931 }, // a sample format no output plays
        { "two-gigahertz.wav", -931 },
        { "missing.mp3", -927 },
        { "folder.mp3", result_code(EngineError::FileOpen) },
        { "text.cda", result_code(EngineError::NotCdTrackFile) },
    };
    EngineUnderTest engine;
    for (auto const& c : cases) {
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(engine.play((directory / c.name).string()), c.expected) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << c.name;
        // A failed open leaves the source without a channel.
        if (c.expected != success) {
            EXPECT_EQ(engine.call("GetCurrentPlayState"), -911) << c.name;
        }
    }
    // Machines without a CD drive (the build machines) say so; a drive without a disc says that.
    int cd = engine.play((directory / "Track02.cda").string());
    EXPECT_TRUE(cd == result_code(EngineError::NoCdDrive) || cd == result_code(EngineError::NoCdTrack)) << cd;
    EXPECT_EQ(engine.call("GetTotalPlayTime"), -911);
}

// A FIFO named like a song: opening it for reading would wait for a writer that never comes.
// A helper plays that writer for a few seconds, so a fault shows as a wrong code, not a hang.
TEST(Exports, SpecialFilesAreNoSongs)
{
    auto directory = test::scratch_directory();
    EngineUnderTest engine;
    for (char const* name : { "fifo.mp3", "fifo.wma", "fifo.cda" }) {
        auto fifo = directory / name;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << name;
        std::atomic<bool> done { false };
        std::atomic<bool> opened_by_engine { false };
        std::thread writer([&] {
            while (!done) {
                // Without a reader this fails at once; with one waiting it lets the reader go on.
                int descriptor = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (descriptor >= 0) {
                    opened_by_engine = true;
                    ::close(descriptor);
                }
                std::this_thread::sleep_for(10ms);
            }
        });
        EXPECT_EQ(engine.play(fifo.string()), result_code(EngineError::FileOpen)) << name;
        EXPECT_EQ(engine.raw(fifo.string(), (directory / "out.wav").string()), 0) << name;
        done = true;
        writer.join();
        EXPECT_FALSE(opened_by_engine) << name;
    }
    // A device behind a song's name, too.
    std::filesystem::create_symlink("/dev/zero", directory / "zero.wav");
    EXPECT_EQ(engine.play((directory / "zero.wav").string()), result_code(EngineError::FileOpen));
}

std::size_t thread_count()
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}));
}

TEST(Exports, ReleaseStopsEveryThread)
{
    auto before = thread_count();
    {
        EngineUnderTest engine;
        ASSERT_EQ(engine.play(test::material("sweep.wma")), success);
        engine.pump_for(1200ms);
        EXPECT_GT(thread_count(), before);
        auto release = reinterpret_cast<void (*)()>(engine.symbol("Release"));
        release();
        EXPECT_EQ(thread_count(), before);
        EXPECT_EQ(engine.initialize(engine.window()), success); // and the engine may start again
    }
    EXPECT_EQ(thread_count(), before);
}

} // namespace
} // namespace velmora::engine
