/*
 * Makes the audio files the engine tests decode and keeps them under the build directory for later
 * runs. material looks a name up in a table of ffmpeg lavfi sources, lengths and codec options, or
 * writes MPEG layer 1 frames bit by bit, and renames the result into place. The remaining helpers
 * give tests something to compare against: ffmpeg and ffprobe are run to decode to float samples
 * or read a duration, and correlation and rms measure likeness and level. scratch_directory gives
 * each test an emptied folder named after it.
 */
#include "tests/engine/test_material.h"

#include "tests/support/command_output.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <sstream>
#include <unistd.h>

namespace velmora::engine::test {
namespace {

// Two crossing sweeps, one per side: rich enough that a shifted copy correlates poorly.
constexpr char const* sweep = "aevalsrc=0.5*sin(2*PI*(300+900*t)*t)|0.5*sin(2*PI*(500+700*t)*t):s=44100";
// Something like music for the long files: a chord whose notes wander.
constexpr char const* chord
    = "aevalsrc=0.3*sin(2*PI*220*t+3*sin(2*PI*0.2*t))+0.2*sin(2*PI*330*t)+0.2*sin(2*PI*(440+40*sin(2*PI*0.05*t))*t)|"
      "0.3*sin(2*PI*277*t)+0.2*sin(2*PI*(554+30*sin(2*PI*0.07*t))*t)+0.1*sin(2*PI*1100*t):s=44100";

// source is the lavfi graph given to -i, seconds goes to -t, and codec holds output options pasted
// into the command as written.
struct Recipe {
    std::string source;
    double seconds;
    std::string codec;
};

std::map<std::string, Recipe> const& recipes()
{
    // A function-local static, built once on the first call.
    static std::map<std::string, Recipe> const table {
        { "sweep.mp3", { sweep, 3, "-c:a libmp3lame -b:a 128k" } },
        { "sweep-vbr.mp3", { sweep, 3, "-c:a libmp3lame -q:a 4" } },
        { "sweep.mp2", { sweep, 3, "-c:a mp2 -b:a 192k" } },
        { "sweep.ogg", { sweep, 3, "-c:a libvorbis -q:a 4" } },
        { "sweep.wav", { sweep, 3, "-c:a pcm_s16le" } },
        { "sweep-8bit.wav", { sweep, 3, "-c:a pcm_u8" } },
        { "sweep.aif", { sweep, 3, "-c:a pcm_s16be -f aiff" } },
        { "sweep.wma", { sweep, 3, "-c:a wmav2 -b:a 128k -f asf" } },
        { "mono.mp3", { "sine=frequency=440:sample_rate=22050", 2, "-c:a libmp3lame -b:a 64k" } },
        { "short.mp3", { sweep, 1.2, "-c:a libmp3lame -b:a 128k" } },
        { "short.ogg", { sweep, 1.2, "-c:a libvorbis" } },
        { "sweep.flac", { sweep, 3, "-c:a flac -sample_fmt s16" } },
        { "sweep-24bit.flac", { sweep, 3, "-c:a flac -sample_fmt s32 -bits_per_raw_sample 24" } },
        { "sweep-ogg.oga", { sweep, 3, "-c:a flac -sample_fmt s16 -f ogg" } },
        { "sweep.opus", { sweep, 3, "-ar 48000 -c:a libopus -b:a 128k" } },
        { "sweep.m4a", { sweep, 3, "-c:a aac -b:a 128k" } },
        { "sweep.aac", { sweep, 3, "-c:a aac -b:a 128k -f adts" } },
        // Ogg that holds Opus: played as Opus whatever the name says.
        { "opus.ogg", { sweep, 1, "-ar 48000 -c:a libopus" } },
        // Ogg that holds Speex, for which the engine has no decoder.
        { "speex.ogg", { sweep, 1, "-ar 16000 -ac 1 -c:a libspeex" } },
        { "twenty.mp3", { chord, 20, "-c:a libmp3lame -b:a 128k" } },
        { "long.mp3", { chord, 180, "-c:a libmp3lame -b:a 128k" } },
        { "long-8bit.wav", { chord, 31, "-c:a pcm_u8 -ac 1" } },
        { "long.ogg", { chord, 40, "-c:a libvorbis" } },
        // 46 bins of a 2048-point transform at 44.1 kHz: the sine sits on a bin centre.
        { "bin-sine.wav", { "aevalsrc=0.99997*sin(2*PI*990.52734375*t):s=44100", 2, "-c:a pcm_s16le" } },
        { "band4-sine.wav", { "aevalsrc=0.2*sin(2*PI*819.1*t)|0.2*sin(2*PI*819.1*t):s=44100", 1.5, "-c:a pcm_s16le" } },
    };
    return table;
}

std::filesystem::path material_root()
{
    // Under the build directory, so generated files outlive a run and are shared by every test.
    return std::filesystem::path(VELMORA_TEST_BINARY_DIR) / "engine-material";
}

std::string run(std::string const& command)
{
    return velmora::test::run_command(command).output;
}

// MPEG-1 layer 1, 44.1 kHz stereo at 128 kbps: frames of 136 bytes carrying a tone in
// subband 1. No common encoder writes layer 1, so the test makes its own.
void write_layer1_file(std::filesystem::path const& path, int frames)
{
    std::string bytes;
    for (int frame = 0; frame < frames; ++frame) {
        std::vector<bool> bits;
        auto put = [&](unsigned value, int count) {
            for (int bit = count - 1; bit >= 0; --bit)
                bits.push_back(((value >> bit) & 1) != 0);
        };
        put(0xFFFF4000u, 32); // sync, MPEG-1, layer 1, no CRC, 128 kbps, 44.1 kHz, stereo
        // Allocation is 4 bits per subband per channel: 3 in subband 1, 0 elsewhere so every other
        // subband is silent.
        for (int subband = 0; subband < 32; ++subband)
            for (int channel = 0; channel < 2; ++channel)
                put(subband == 1 ? 3 : 0, 4); // subband 1 carries 4-bit samples
        // One 6-bit scale factor per channel, only for the allocated subband.
        put(8, 6);
        put(8, 6);
        // 12 samples per channel, alternating between 13 and 2, so the subband's signal swings
        // each sample.
        for (int sample = 0; sample < 12; ++sample)
            for (int channel = 0; channel < 2; ++channel)
                put(sample % 2 == 0 ? 13 : 2, 4);
        // 32 header + 256 allocation + 12 scale factor + 96 sample bits = 396 bits fill 50 bytes;
        // the rest of the frame stays zero. 136 is 4 × floor(12 × 128000 / 44100) = 4 × 34.
        std::string frame_bytes(136, '\0');
        for (std::size_t i = 0; i < bits.size(); ++i)
            if (bits[i])
                frame_bytes[i / 8] = static_cast<char>(frame_bytes[i / 8] | (0x80 >> (i % 8)));
        bytes += frame_bytes;
    }
    write_file(path, bytes);
}

} // namespace

std::filesystem::path material(std::string const& name)
{
    auto root = material_root();
    std::filesystem::create_directories(root);
    auto path = root / name;
    // An existing file is returned unchecked, so a changed recipe takes effect only once the old
    // file is deleted.
    if (std::filesystem::exists(path))
        return path;
    // Made under a private name and renamed, so parallel tests never see half a file.
    auto partial = root / (name + "." + std::to_string(getpid()) + ".part" + path.extension().string());
    if (name == "layer1.mp1") {
        // Each layer 1 frame holds 384 samples: 115 frames are 44160 samples, about one second at
        // 44.1 kHz.
        write_layer1_file(partial, 115);
    } else {
        // A name in neither branch makes at throw std::out_of_range.
        auto const& recipe = recipes().at(name);
        std::ostringstream command;
        command << "ffmpeg -nostdin -v error -y -f lavfi -i \"" << recipe.source << "\" -t " << recipe.seconds << " "
                << recipe.codec << " \"" << partial.string() << "\"";
        // A failed ffmpeg adds a non-fatal failure to the current test, quoting the command so it
        // can be rerun by hand.
        if (std::system(command.str().c_str()) != 0)
            ADD_FAILURE() << "could not make " << name << " with: " << command.str();
    }
    std::filesystem::rename(partial, path);
    return path;
}

std::filesystem::path scratch_directory()
{
    // Must be called inside a running test, since the folder is named after that test's suite and
    // name.
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto directory = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / "engine-scratch"
        / (std::string(info->test_suite_name()) + "." + info->name());
    // Removes whatever an earlier run of the same test left behind.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory;
}

std::vector<float> ffmpeg_decode(std::filesystem::path const& path, int channels)
{
    // -ac mixes to the asked channel count with samples interleaved; -f f32le to "-" writes raw
    // little-endian floats to the output.
    auto bytes
        = run("ffmpeg -nostdin -v error -i \"" + path.string() + "\" -f f32le -ac " + std::to_string(channels) + " -");
    // The integer division drops a trailing partial float.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

double ffprobe_duration_seconds(std::filesystem::path const& path)
{
    // atof gives 0.0 when the output is empty or not a number.
    return std::atof(run("ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 \""
        + path.string() + "\"")
                         .c_str());
}

double correlation(float const* a, float const* b, std::size_t count)
{
    // Pearson correlation: 1 for identical shapes, near 0 for unrelated ones, unaffected by gain
    // or offset.
    double mean_a = std::accumulate(a, a + count, 0.0) / static_cast<double>(count);
    double mean_b = std::accumulate(b, b + count, 0.0) / static_cast<double>(count);
    double product = 0, square_a = 0, square_b = 0;
    for (std::size_t i = 0; i < count; ++i) {
        product += (a[i] - mean_a) * (b[i] - mean_b);
        square_a += (a[i] - mean_a) * (a[i] - mean_a);
        square_b += (b[i] - mean_b) * (b[i] - mean_b);
    }
    return product / std::sqrt(square_a * square_b);
}

double rms(std::vector<float> const& samples, std::size_t start, std::size_t step)
{
    double sum = 0;
    std::size_t count = 0;
    // Takes every step-th sample from start: start 1, step 2 measures the right channel of
    // interleaved stereo. No samples gives 0.
    for (std::size_t i = start; i < samples.size(); i += step, ++count)
        sum += static_cast<double>(samples[i]) * samples[i];
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

void write_file(std::filesystem::path const& path, std::string const& bytes)
{
    // The temporary stream is flushed and closed at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

} // namespace velmora::engine::test
