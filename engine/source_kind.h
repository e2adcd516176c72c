#pragma once
// Which kind of source a path or URL names.

#include "engine/codes.h"

#include <string_view>

namespace velmora::engine {

// By the file name's extension (common/song_kind.h), in any case: MP3, MP2, MP1, Ogg, WAV,
// AIFF (".aif", ".aiff"), FLAC, Opus, M4A (".m4a", ".m4b", ".mp4") and AAC are file streams, ".wma" a Windows Media
// file, ".cda" a CD track; anything else, or no extension at all, is None.
SourceKind kind_from_path(std::string_view path);

// Lower-cases the URL in place (ASCII letters only, never a byte of a double-byte character),
// then by the scheme it begins with: "http://" (and "https://", which stations use today) is an
// HTTP stream; "mms://", "mmst://" and "rtsp://" a Windows Media stream; anything else None.
SourceKind kind_from_url(char* url);

// The same decision without touching the text.
SourceKind kind_from_url_text(std::string_view url);

} // namespace velmora::engine
