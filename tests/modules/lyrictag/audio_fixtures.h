#pragma once
// Audio files of every kind, made once per test run with the FFmpeg command-line tool (one
// second of a 440 Hz tone), and FFmpeg as the judge of decoded audio.

#include "modules/lyrictag/audio_kind.h"
#include "tests/support/command_output.h"

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace velmora::lyrictag::testing {

struct KindSample {
    AudioKind kind;
    char const* extension;
    char const* codec;
};

inline constexpr KindSample kind_samples[] = {
    { AudioKind::Mpeg, "mp3", "-c:a libmp3lame -b:a 64k" },
    { AudioKind::Ogg, "ogg", "-c:a libvorbis -q:a 1" },
    { AudioKind::Wav, "wav", "-c:a pcm_s16le" },
    { AudioKind::Aiff, "aiff", "-c:a pcm_s16be" },
    { AudioKind::Asf, "wma", "-c:a wmav2 -b:a 64k" },
    { AudioKind::Flac, "flac", "-c:a flac" },
    { AudioKind::Opus, "opus", "-ar 48000 -c:a libopus -b:a 32k" },
    // The movie box first, so a growing tag moves the audio and its chunk offsets must follow.
    { AudioKind::Mp4, "m4a", "-c:a aac -b:a 64k -movflags +faststart" },
};

// Test names and messages show the kind by its extension.
inline void PrintTo(KindSample const& sample, std::ostream* out)
{
    *out << sample.extension;
}

inline std::string run(std::string const& command)
{
    auto outcome = velmora::test::run_command(command);
    if (outcome.exit_code != 0)
        throw std::runtime_error("failed: " + command);
    return std::move(outcome.output);
}

inline std::string quoted(std::filesystem::path const& path)
{
    return "'" + path.string() + "'";
}

// A fresh tone file of the sample's kind, made once and copied to target.
inline void make_audio(KindSample const& sample, std::filesystem::path const& target)
{
    auto folder = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / "scratch" / "audio-masters";
    auto master = folder / (std::string("tone.") + sample.extension);
    if (!std::filesystem::exists(master)) {
        std::filesystem::create_directories(folder);
        auto partial = folder / ("partial-" + std::to_string(::getpid()) + "." + sample.extension);
        run("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=1 -ac 1 -ar 22050 "
            + std::string(sample.codec) + " " + quoted(partial));
        std::filesystem::rename(partial, master);
    }
    std::filesystem::copy_file(master, target, std::filesystem::copy_options::overwrite_existing);
}

// The MD5 of the samples FFmpeg decodes from the file's first audio stream.
inline std::string decoded_audio_md5(std::filesystem::path const& file)
{
    return run("ffmpeg -nostdin -v error -i " + quoted(file) + " -map 0:a:0 -f md5 -");
}

} // namespace velmora::lyrictag::testing
