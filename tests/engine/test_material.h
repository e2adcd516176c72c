#pragma once
// Test material, made on first use with the ffmpeg command (and, for MPEG layer 1, which no
// common encoder writes, by a tiny generator) and kept in the build tree for later runs.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::engine::test {

// A named file of the table in test_material.cpp ("sweep.mp3", "sweep-vbr.mp3", "long.mp3",
// "bin-sine.wav", ...), generated when missing.
std::filesystem::path material(std::string const& name);

// A fresh empty folder for one test's own files.
std::filesystem::path scratch_directory();

// FFmpeg's decode of the file as interleaved float (stereo unless the source is mono).
std::vector<float> ffmpeg_decode(std::filesystem::path const&, int channels = 2);
// FFmpeg's idea of the file's length.
double ffprobe_duration_seconds(std::filesystem::path const&);

// Pearson correlation of the first count samples of a and b.
double correlation(float const* a, float const* b, std::size_t count);
// Root mean square of every step-th sample from start on.
double rms(std::vector<float> const&, std::size_t start = 0, std::size_t step = 1);

void write_file(std::filesystem::path const&, std::string const& bytes);
std::string read_file(std::filesystem::path const&);

} // namespace velmora::engine::test
