/*
 * Makes test songs with the ffmpeg command. run_program starts a program found on PATH with the
 * current environment and waits for it. make_song uses it to write a sine tone of the given length
 * to the path, with each tag pair passed as -metadata.
 */
#include "tests/modules/PlayList/audio_material.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace velmora::playlist::test {

bool run_program(std::vector<std::string> const& arguments)
{
    std::vector<char*> argv;
    for (auto const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    // A child ended by a signal, or one exiting with a non-zero status, counts as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::filesystem::path make_song(std::filesystem::path const& path, int seconds, Metadata const& metadata)
{
    std::vector<std::string> arguments { "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
        "sine=frequency=440:sample_rate=22050:duration=" + std::to_string(seconds) };
    for (auto const& [key, value] : metadata) {
        arguments.push_back("-metadata");
        arguments.push_back(key + "=" + value);
    }
    arguments.push_back(path.string());
    EXPECT_TRUE(run_program(arguments)) << "ffmpeg could not make " << path;
    return path;
}

} // namespace velmora::playlist::test
