#include "engine/wav_extraction.h"
#include "tests/engine/test_material.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velmora::engine {
namespace {

std::uint32_t u32(std::string const& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

std::uint16_t u16(std::string const& bytes, std::size_t at)
{
    std::uint16_t value = 0;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

TEST(WavExtraction, ThreeMinutesGiveThirtySecondsMatchingFfmpeg)
{
    auto source = test::material("long.mp3");
    auto output = test::scratch_directory() / "out.wav";
    ASSERT_TRUE(extract_wav(source, output));
    auto wav = test::read_file(output);
    ASSERT_GE(wav.size(), 44U);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(wav, 16), 16U);
    EXPECT_EQ(u16(wav, 20), 1);
    EXPECT_EQ(u16(wav, 22), 2);
    EXPECT_EQ(u32(wav, 24), 44100U);
    EXPECT_EQ(u32(wav, 28), 44100U * 4);
    EXPECT_EQ(u16(wav, 32), 4);
    EXPECT_EQ(u16(wav, 34), 16);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(u32(wav, 40), wav.size() - 44);
    // Blocks of 20,000 bytes until more than 5,300,000 were written.
    EXPECT_EQ(wav.size() - 44, 5'320'000U);

    auto reference = test::ffmpeg_decode(source);
    std::vector<float> ours((wav.size() - 44) / 2);
    for (std::size_t i = 0; i < ours.size(); ++i)
        ours[i] = static_cast<float>(static_cast<std::int16_t>(u16(wav, 44 + 2 * i))) / 32768.0f;
    ASSERT_GT(reference.size(), ours.size());
    EXPECT_GT(test::correlation(ours.data(), reference.data(), ours.size()), 0.999);
}

TEST(WavExtraction, EightBitSourcesStayEightBitAndExact)
{
    auto source = test::material("long-8bit.wav");
    auto output = test::scratch_directory() / "out.wav";
    ASSERT_TRUE(extract_wav(source, output));
    auto wav = test::read_file(output);
    EXPECT_EQ(u16(wav, 22), 1);
    EXPECT_EQ(u16(wav, 32), 1);
    EXPECT_EQ(u16(wav, 34), 8);
    // 31 s of 8-bit mono is well under the limit: all of it, byte for byte.
    auto original = test::read_file(source);
    auto data = original.find("data");
    ASSERT_NE(data, std::string::npos);
    EXPECT_EQ(wav.substr(44), original.substr(data + 8));
}

TEST(WavExtraction, RefusesShortAndUndecodableSourcesAndUnwritableOutputs)
{
    auto directory = test::scratch_directory();
    EXPECT_FALSE(extract_wav(test::material("twenty.mp3"), directory / "twenty.wav"));
    EXPECT_FALSE(std::filesystem::exists(directory / "twenty.wav"));
    test::write_file(directory / "garbage.mp3", std::string(4096, 'g'));
    EXPECT_FALSE(extract_wav(directory / "garbage.mp3", directory / "garbage.wav"));
    EXPECT_FALSE(extract_wav(directory / "missing.mp3", directory / "missing.wav"));
    EXPECT_FALSE(extract_wav(test::material("long.ogg"), directory / "no-such-folder" / "out.wav"));
    EXPECT_TRUE(extract_wav(test::material("long.ogg"), directory / "ogg.wav"));
}

// A WAV file cut short: its header still claims 31 seconds, its data holds the first moments.
// What decodes decides, as for any short source: nothing is written.
TEST(WavExtraction, ACutFileIsJudgedByWhatDecodes)
{
    auto directory = test::scratch_directory();
    auto const whole = test::read_file(test::material("long-8bit.wav"));
    auto const data = whole.find("data");
    ASSERT_NE(data, std::string::npos);
    std::uint32_t const rate = u32(whole, 24);
    struct Case {
        char const* name;
        std::size_t data_bytes; // 8-bit mono: one byte a sample
        bool extracted;
    };
    Case const cases[] = {
        { "0.08 s", rate * 8 / 100, false },
        { "27.5 s", rate * 55 / 2, false },
        { "28 s", rate * 28, true },
    };
    for (auto const& c : cases) {
        auto const source = directory / (std::string(c.name) + ".wav");
        test::write_file(source, whole.substr(0, data + 8 + c.data_bytes));
        auto const output = directory / (std::string(c.name) + "-out.wav");
        EXPECT_EQ(extract_wav(source, output), c.extracted) << c.name;
        EXPECT_EQ(std::filesystem::exists(output), c.extracted) << c.name;
        if (c.extracted) {
            EXPECT_EQ(test::read_file(output).size(), 44 + c.data_bytes) << c.name;
        }
    }
}

// A FIFO as the output would keep the caller waiting for a reader for ever; a device is no WAV
// file either. Both are refused at once.
TEST(WavExtraction, RefusesOutputsThatAreNoRegularFiles)
{
    auto directory = test::scratch_directory();
    auto const fifo = directory / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // In a child process, so that an extraction that waits for a reader fails here instead of
    // hanging: the child's exit code is the number of outputs it refused.
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int refused = 0;
        for (auto const& output : { fifo, std::filesystem::path("/dev/null"), directory })
            refused += extract_wav(test::material("long.ogg"), output) ? 0 : 1;
        ::_exit(refused);
    }
    int status = 0;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the extraction waited for a reader of the FIFO";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(WavExtraction, NeverWritesOverItsOwnSource)
{
    // The song itself, a symbolic link to it and a hard link to it as the output: the song must
    // come out of it unharmed.
    auto directory = test::scratch_directory();
    auto song = directory / "song.ogg";
    std::filesystem::copy_file(test::material("long.ogg"), song);
    auto original = test::read_file(song);
    std::filesystem::create_symlink(song, directory / "link.wav");
    std::filesystem::create_hard_link(song, directory / "hard.wav");
    for (auto const& output : { song, directory / "link.wav", directory / "hard.wav" }) {
        EXPECT_FALSE(extract_wav(song, output)) << output;
        ASSERT_TRUE(std::filesystem::exists(song)) << output;
        EXPECT_TRUE(test::read_file(song) == original) << output;
    }
}

} // namespace
} // namespace velmora::engine
