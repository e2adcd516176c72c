#pragma once
// The scrambling of lyric texts between the lyrics service and the player (docs/
// lyrics-service.md gives the full algorithm). A scrambled text is a marker followed by
// base64 (RFC 4648) of the plain bytes and their FNV-1a checksum, each byte XORed with a
// keystream of the marker's own key. The marker names the content:
//
//   "[TQS_Premium_Service]"  word-timed lyrics, UTF-8
//   "[UniversalTQSWorld]"    line-timed lyrics, UTF-8
//   "[Dozederadaz]"          replies of the older synchronous interface, bytes as stored
//
// Being ASCII, a scrambled text passes the HTTP library's charset conversion unchanged.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::service {

enum class ScrambleKind {
    WordTimed, // "[TQS_Premium_Service]"
    LineTimed, // "[UniversalTQSWorld]"
    Legacy, // "[Dozederadaz]"
};

std::string_view scramble_marker(ScrambleKind);

// The marker and the scrambled form of plain.
std::string scramble(ScrambleKind, std::string_view plain);

// The plain bytes of a text that starts with the kind's marker. Nothing when the marker is
// missing or another kind's, the payload is not base64, the checksum does not match, or the
// plain text is empty. White space inside the payload is ignored.
std::optional<std::string> descramble(ScrambleKind, std::string_view scrambled);

} // namespace velmora::service
