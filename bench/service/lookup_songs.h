#pragma once
// The songs the lookup benchmarks ask for. In `folder`: `signed_files` + 1 files of random,
// audio-like bytes (song-n.wav; the last one is no song's), and catalogue.db with `song_count`
// songs: song n is "Title n" by "Artist n/10", 120 + n % 200 seconds long; seven in ten are
// word-timed and signed (the first `signed_files` songs with the signatures of the files, the
// others with random ones), the rest line-timed.

#include "player/service/song_signature.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace velmora::bench {

// The files, or nothing when the catalogue could not be made (said on stderr).
std::optional<std::vector<std::filesystem::path>> make_lookup_songs(std::filesystem::path const& folder, int song_count,
    int signed_files, std::uint64_t seed, std::function<GetTonesig3Function> const& get_tonesig3);

} // namespace velmora::bench
