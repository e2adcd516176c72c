#pragma once
// The batch service behind GetRaw: the first thirty seconds or so of a file, decoded into a
// 16-bit (8-bit for 8-bit sources) PCM WAV file.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace velmora::engine {

// Stops once more than this many data bytes were written (about 30 s of 44.1 kHz 16-bit stereo).
inline constexpr std::uint64_t wav_extraction_limit = 5'300'000;
// Data is read and written in blocks of at most this many bytes.
inline constexpr std::size_t wav_extraction_block = 20'000;
// Sources of this many whole seconds or fewer are refused.
inline constexpr std::int64_t wav_extraction_minimum_seconds = 27;

// True when the WAV file was written. False, writing nothing, for a source that cannot be
// decoded or lasts 27 whole seconds or less; false when the output cannot be created or is
// the source itself.
bool extract_wav(std::filesystem::path const& source, std::filesystem::path const& output);

} // namespace velmora::engine
