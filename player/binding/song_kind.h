#pragma once
// The kind code of a song record (SongRecord::kind), as the player and the play list give it.

#include "player/binding/panel_contract.h"

#include <string_view>

namespace velmora::binding {

// 6 when a stream scheme stands anywhere in the text; otherwise by the extension, in any case:
// 0 MP3 (also MP2 and MP1), 1 OGG, 2 WAV (also AIFF), 3 WMA, 8 CDA, 9 FLAC, 10 OPUS, 11 M4A
// (also MP4 and AAC). An unknown extension, or none, counts as MP3.
SongKind song_kind_of(std::string_view location);

} // namespace velmora::binding
