#pragma once
// The text of a play-list file, whatever wrote it: UTF-8 (with or without a byte-order mark),
// UTF-16 (with a mark, or little-endian without one), or the legacy Korean code page CP949 that
// older players wrote into ".m3u" and ".pls" files.

#include <expected>
#include <string>
#include <string_view>

namespace velmora::playlist {

// The text as UTF-8. A file that holds NUL bytes but is no UTF-16 is refused as binary.
// Without a mark, valid UTF-8 is taken as it is; anything else is read as CP949.
std::expected<std::string, std::string> decode_list_text(std::string_view bytes);

// True when the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Percent escapes ("%20") decoded; a broken escape stays as written.
std::string percent_decoded(std::string_view text);

// An absolute path as a "file://" address: every byte but letters, digits and "/-._~"
// percent-escaped, so any bytes survive a text that must stay valid UTF-8.
std::string file_url(std::string_view path);

} // namespace velmora::playlist
