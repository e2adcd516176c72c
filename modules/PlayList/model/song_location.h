#pragma once
// Where a song lies: a local file path or a stream address, as text in the active code page
// (what SongRecord carries). What the play list derives from it besides its kind
// (common/song_kind.h, binding::song_kind_of): the name shown before the tags are known, the
// type label, and whether the player would take the file at all.

#include "common/codepage.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::playlist {

// The player refuses files of this size or less (audio CD track files excepted).
inline constexpr std::uintmax_t smallest_playable_size = 1024;

// True for addresses the user may add by hand: the text, trimmed, begins with a stream scheme
// (common/song_kind.h) and goes on after it.
bool is_address(std::string_view location);

// "MP3", "OGG", "WAV", "AIFF", "WMA", "CDA", "STREAM", or the extension in upper case.
std::string type_label_of(std::string_view location);

// The file name without folder and extension; for an address its last path segment (without
// query) or, when there is none, its host.
std::string display_name_of(std::string_view location);

// True for a file name with one of the song extensions (common::song_extensions).
bool has_audio_extension(std::string_view name);

// A stream (common::names_stream), or a local file that exists and is larger than 1,024 bytes (a ".cda" file of any
// size): what the player would try to play.
bool is_playable(std::string_view location);

using common::from_fs_path;
using common::to_fs_path;

} // namespace velmora::playlist
