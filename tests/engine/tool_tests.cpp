// velmora-tool's engine commands, run as a user runs them.

#include "tests/engine/stream_server.h"
#include "tests/engine/test_material.h"
#include "tests/support/command_output.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace velmora::engine {
namespace {

using Outcome = velmora::test::CommandOutcome;

// Runs velmora-tool with "NAME=value" variables (or none) before it.
Outcome run_tool_with_environment(std::string const& environment, std::string const& arguments)
{
    return velmora::test::run_command(
        environment + " " + std::string(VELMORA_DIST_DIR) + "/velmora-tool " + arguments + " 2>&1");
}

Outcome run_tool(std::string const& arguments)
{
    return run_tool_with_environment("", arguments);
}

TEST(Tool, DecodeWritesTheFirstThirtySeconds)
{
    auto directory = test::scratch_directory();
    auto decoded = run_tool("decode " + test::material("long.ogg").string() + " " + (directory / "out.wav").string());
    EXPECT_EQ(decoded.exit_code, 0) << decoded.output;
    EXPECT_EQ(std::filesystem::file_size(directory / "out.wav"), 44U + 5'320'000U);
    auto refused
        = run_tool("decode " + test::material("twenty.mp3").string() + " " + (directory / "short.wav").string());
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(run_tool("decode only-one-argument").exit_code, 2);
}

// Outputs that are no regular file: a FIFO is refused at once with a message that says so
// (no wait for a reader), "-" is standard output.
TEST(Tool, DecodeRefusesAFifoAndWritesStandardOutputForADash)
{
    auto directory = test::scratch_directory();
    auto const fifo = directory / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Bounded, so that a tool that waits for a reader fails here instead of hanging.
    auto refused = velmora::test::run_command("timeout 20 " + std::string(VELMORA_DIST_DIR) + "/velmora-tool decode "
        + test::material("long.ogg").string() + " " + fifo.string() + " 2>&1");
    EXPECT_EQ(refused.exit_code, 1) << refused.output;
    EXPECT_NE(refused.output.find("is no regular file"), std::string::npos) << refused.output;

    auto piped = velmora::test::run_command(
        std::string(VELMORA_DIST_DIR) + "/velmora-tool decode " + test::material("long.ogg").string() + " -");
    EXPECT_EQ(piped.exit_code, 0);
    EXPECT_EQ(piped.output.size(), 44U + 5'320'000U);
    EXPECT_EQ(piped.output.substr(0, 4), "RIFF");
}

TEST(Tool, ProbeReportsWhatTheEngineSees)
{
    auto probed = run_tool("probe " + test::material("mono.mp3").string());
    EXPECT_EQ(probed.exit_code, 0) << probed.output;
    for (auto const* expected : { "kind         310 (file stream)", "decoder      MPEG layer 3", "total        2000 ms",
             "sample rate  22050 Hz", "channels     1" })
        EXPECT_NE(probed.output.find(expected), std::string::npos) << expected << " in\n" << probed.output;
    auto refused = run_tool("probe song.ape");
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.output.find("-924"), std::string::npos) << refused.output;

    // AIFF under its long extension too, as decode, the player and the play list take it.
    auto directory = test::scratch_directory();
    auto const aiff = directory / "sweep.AIFF";
    std::filesystem::copy_file(test::material("sweep.aif"), aiff);
    auto aiff_probed = run_tool("probe " + aiff.string());
    EXPECT_EQ(aiff_probed.exit_code, 0) << aiff_probed.output;
    EXPECT_NE(aiff_probed.output.find("kind         310 (file stream)"), std::string::npos) << aiff_probed.output;
    EXPECT_NE(aiff_probed.output.find("PCM (WAV, AIFF)"), std::string::npos) << aiff_probed.output;
}

TEST(Tool, PlayPrintsStreamTextsAndTheEnd)
{
    auto played = run_tool("play --equalizer 12,12,12,12,0,12,12,12,12,12,12 " + test::material("short.mp3").string());
    EXPECT_EQ(played.exit_code, 0) << played.output;
    EXPECT_EQ(played.output, "end of play\n");
    EXPECT_EQ(run_tool("play --equalizer 1,2,3 song.mp3").exit_code, 2);

    // A station that sends two seconds and closes: its name, then the end.
    test::StreamServer station(
        test::StreamServer::Behaviour::ShortStream, test::read_file(test::material("sweep.mp3")));
    auto streamed = run_tool("play " + station.url());
    EXPECT_EQ(streamed.exit_code, 0) << streamed.output;
    // Progress lines come first while the buffer fills (on a busy machine).
    auto buffering = std::string("[Buffering...]") + station.url() + "\n";
    auto output = streamed.output;
    while (output.starts_with(buffering))
        output.erase(0, buffering.size());
    EXPECT_EQ(output, "(Test FM)\nend of play\n");
}

// Without --lyrics, play follows the lyrics the song file carries, as the player does.
TEST(Tool, PlayFollowsTheSongsOwnLyrics)
{
    auto directory = test::scratch_directory();
    auto song = directory / "sung.mp3";
    std::filesystem::copy_file(test::material("short.mp3"), song);
    auto lyric_file = directory / "sung-words.lrc";
    std::FILE* file = std::fopen(lyric_file.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("[00:00.10]First light\n[00:00.60]Second light\n", file);
    std::fclose(file);
    auto written = run_tool("lyrics write " + song.string() + " " + lyric_file.string());
    ASSERT_EQ(written.exit_code, 0) << written.output;

    auto played = run_tool("play " + song.string());
    EXPECT_EQ(played.exit_code, 0) << played.output;
    EXPECT_EQ(played.output, "[00:00] First light\n[00:00] Second light\nend of play\n");

    // Under CP949 a Korean file name reaches the lyric reader as a text of that code page.
    auto korean = directory / "\xEB\x85\xB8\xEB\x9E\x98.mp3";
    std::filesystem::copy_file(song, korean);
    auto played_cp949 = run_tool_with_environment("VELMORA_CODEPAGE=CP949", "play '" + korean.string() + "'");
    EXPECT_EQ(played_cp949.output, "[00:00] First light\n[00:00] Second light\nend of play\n");

    auto missing = run_tool("play --lyrics " + (directory / "none.lrc").string() + " " + song.string());
    EXPECT_EQ(missing.exit_code, 1);
}

// The engine links only libmpg123 and opens the other libraries for the sources and features
// that need them; the tool loads only the module of its command. The dynamic loader's own
// account (LD_DEBUG=files) says which libraries a run brought in.
TEST(Tool, RunsLoadOnlyWhatTheirSourceNeeds)
{
    auto directory = test::scratch_directory();
    struct Case {
        std::string arguments;
        std::vector<char const*> loaded;
        std::vector<char const*> not_loaded;
    };
    std::vector<char const*> others { "libsndfile", "libvorbisfile", "libfftw3f", "libasound", "libcdio", "libavformat",
        "libQt6", "libtag", "libzip" };
    Case const cases[] = {
        { "decode " + test::material("long.mp3").string() + " " + (directory / "mp3.wav").string(), { "libmpg123" },
            others },
        { "decode " + test::material("long.ogg").string() + " " + (directory / "ogg.wav").string(), { "libvorbisfile" },
            { "libsndfile", "libfftw3f", "libasound", "libQt6" } },
        { "decode " + test::material("long-8bit.wav").string() + " " + (directory / "wav.wav").string(),
            { "libsndfile" }, { "libvorbisfile", "libfftw3f", "libasound", "libQt6" } },
        // The null sink needs no ALSA; the spectrum needs FFTW.
        { "play --spectrum " + test::material("short.mp3").string(), { "libfftw3f" },
            { "libsndfile", "libvorbisfile", "libasound", "libQt6" } },
    };
    for (auto const& run : cases) {
        auto outcome = run_tool_with_environment("LD_DEBUG=files VELMORA_AUDIO=null", run.arguments);
        EXPECT_EQ(outcome.exit_code, 0) << run.arguments << "\n" << outcome.output;
        for (auto const* library : run.loaded)
            EXPECT_NE(outcome.output.find(std::string("file=") + library), std::string::npos)
                << run.arguments << " loads " << library;
        for (auto const* library : run.not_loaded)
            EXPECT_EQ(outcome.output.find(std::string("file=") + library), std::string::npos)
                << run.arguments << " does not load " << library;
    }
}

} // namespace
} // namespace velmora::engine
