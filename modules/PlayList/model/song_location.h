#pragma once
// Where a song lies: a local file path or a stream address, as text in the active code page
// (what SongRecord carries). What the play list derives from it: the kind code, the name shown
// before the tags are known, and whether the player would take the file at all.

#include "common/codepage.h"
#include "player/binding/panel_contract.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::playlist {

// The extensions the play list takes from folders, drops and dialogs (lower case, with dot).
inline constexpr std::string_view audio_extensions[]
    = { ".mp3", ".mp2", ".mp1", ".ogg", ".wav", ".aif", ".aiff", ".wma", ".cda" };

// The player refuses files of this size or less (audio CD track files excepted).
inline constexpr std::uintmax_t smallest_playable_size = 1024;

// True when the text names a stream the way the player recognises one: "HTTP://", "HTTPS://",
// "MMS://", "MMST://" or "RTSP://" anywhere in it, in any case.
bool is_stream_address(std::string_view location);
// True for addresses the user may add by hand: the stream schemes above.
bool is_address(std::string_view location);

// 0 MP3 (also MP2, MP1), 1 OGG, 2 WAV (also AIFF), 3 WMA, 8 CDA, 6 for a stream; an unknown
// extension counts as MP3.
binding::SongKind kind_of(std::string_view location);
// "MP3", "OGG", "WAV", "AIFF", "WMA", "CDA", "STREAM", or the extension in upper case.
std::string type_label_of(std::string_view location);

// The file name without folder and extension; for an address its last path segment (without
// query) or, when there is none, its host.
std::string display_name_of(std::string_view location);

// True for a file name with one of the audio extensions.
bool has_audio_extension(std::string_view name);

// A stream, or a local file that exists and is larger than 1,024 bytes (a ".cda" file of any
// size): what the player would try to play.
bool is_playable(std::string_view location);

using common::from_fs_path;
using common::to_fs_path;

} // namespace velmora::playlist
