#pragma once
// Songs for the play-list tests, made with the ffmpeg command: a sine tone in the format the
// file's extension names, with the tags asked for.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace velmora::playlist::test {

using Metadata = std::vector<std::pair<std::string, std::string>>;

// Runs a program found on PATH and waits for it; true when it exits with status 0.
bool run_program(std::vector<std::string> const& arguments);

// Writes the song and returns its path; fails the test when ffmpeg does.
std::filesystem::path make_song(std::filesystem::path const& path, int seconds, Metadata const& = {});

} // namespace velmora::playlist::test
