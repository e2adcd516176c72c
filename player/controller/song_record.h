#pragma once
// Song records as the controller makes them: for a file opened from outside, and for the
// current song when the play list hands one over. Texts are cut to their 260-byte fields on a
// character boundary.

#include "common/codepage.h"
#include "player/binding/panel_contract.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::controller {

using binding::SongRecord;

// The file name without folder and extension; for a stream address the last part of its path
// (without query), or its host when the path is empty.
std::string display_name(std::string_view path);

// A record for a path or address: display name and title from it, kind (binding::song_kind_of),
// no play-list index. A song whose text names a stream anywhere (common::names_stream) is played
// as a network stream.
SongRecord song_record_for(std::string_view path);

// Copies text into a record field, cut on a character boundary.
template<std::size_t Size> void set_field(char (&field)[Size], std::string_view text)
{
    common::copy_cut(field, Size, text);
}

// Files shorter than this (1,024 bytes or less) are not played; audio CD track files are.
inline constexpr std::uintmax_t smallest_playable_file = 1025;

// The file can be played: it exists, opens for reading and is larger than 1,024 bytes, or it
// is an audio CD track (".cda").
bool is_playable_file(std::string const& path);

} // namespace velmora::controller
