#pragma once
// Tags of a song file, through TagLib: title, artist, album, genre, track, length, and whether the
// file carries lyrics the player will show (a lyric tag: ID3v2 USLT or SYLT, a Vorbis, APE or
// MP4 "LYRICS" field, the ASF "WM/Lyrics"; the binary lyric trailer at the file's end; or a
// lyric file "song.lrc" beside it). Texts that an old tagger wrote in CP949 into Latin-1 frames
// are read as CP949. A file whose name does not say what it holds is opened by its content.
//
// Safe to call from any thread (each call opens its own file).

#include "modules/PlayList/model/play_list_entry.h"

#include <string_view>

namespace velmora::playlist {

// Tags of a local file; a file that is missing or no audio gives readable == false and empty
// texts. Streams are not opened: they give nothing.
SongTags read_tags(std::string_view location);

// Whether the file carries lyrics of its own; Unknown for a stream or a missing file.
LyricStatus read_lyric_status(std::string_view location);

} // namespace velmora::playlist
