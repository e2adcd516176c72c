#pragma once
// Which kind of source a path or URL names.

#include "engine/codes.h"

#include <string_view>

namespace velmora::engine {

// From the text after the path's last ".", compared without regard to case: ".wav" ".aif"
// ".mp3" ".mp2" ".mp1" ".ogg" are file streams, ".wma" a Windows Media file, ".cda" a CD
// track; anything else, or no "." at all, is None.
SourceKind kind_from_path(std::string_view path);

// Lower-cases the URL in place (ASCII letters only, never a byte of a double-byte character),
// then: "http://" (and "https://", which stations use today) is an HTTP stream; "mms://",
// "mmst://" and "rtsp://" a Windows Media stream; anything else None.
SourceKind kind_from_url(char* url);

// The same decision without touching the text.
SourceKind kind_from_url_text(std::string_view url);

} // namespace velmora::engine
