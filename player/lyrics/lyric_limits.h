#pragma once
// Bounds on lyrics read from anywhere (a sidecar file, a tag, a binary trailer): no real lyric
// comes near them, and a hostile file that goes past them costs no more than one that does not.

#include <cstddef>

namespace velmora::lyrics {

// Bytes of one lyric text, as read or as written.
inline constexpr std::size_t max_lyric_text = 1u << 20;
// Lines of one lyric (and entries of a synchronised lyrics frame, each at least a word).
inline constexpr std::size_t max_lyric_lines = 65'535;

} // namespace velmora::lyrics
