#pragma once
// A catalogue of made-up songs for the lyricsd benchmarks: song n is "Title n" by "Artist n/10",
// 120 + n % 200 seconds long; seven in ten are word-timed and signed, the rest line-timed. The
// lyrics are some thirty lines, as real ones are. The same n always gives the same song, so the
// load generator knows what to ask for without reading the catalogue back.

#include "tools/lyricsd/catalogue.h"

#include <string>

namespace velmora::bench {

bool is_word_timed(int song);
std::string song_artist(int song);
std::string song_title(int song);
int song_length(int song);
// The signature of a word-timed song: 32 uppercase hexadecimal digits.
std::string song_signature(int song);
// A signature no song has.
std::string unknown_signature(int n);

// Fills the catalogue with songs 0 to count - 1 in one transaction.
lyricsd::Stored<void> fill_catalogue(lyricsd::Catalogue&, int count);

} // namespace velmora::bench
