#pragma once
// Sends an offer of lyrics to the lyrics service over HTTP (libcurl), for velmora-tool's
// lyrics-upload. Waits at most 10 s to connect and 30 s in all; no proxy for loopback.

#include "player/service/lyrics_upload.h"

#include <expected>
#include <string>
#include <string_view>

namespace velmora::service {

// The service's answer, or why none came (no connection, a time-out).
std::expected<UploadAnswer, std::string> send_lyrics_offer(std::string_view host, LyricsOffer const&);

} // namespace velmora::service
