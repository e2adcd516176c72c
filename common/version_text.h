#pragma once
// Versions are compared as text, never as numbers, in two forms:
//
// - the installation's version against the server's: commas leave the server text and dots
//   the local text, and the two strings are compared byte by byte. The server writes commas
//   and the installation dots, so "1,0,0,6" against "1.0.0.5" compares "1006" with "1005".
//   A server text with dots is compared as it stands ("1.0.0.6" is less than "1005").
// - a file's version against the server's: every comma becomes a dot on both sides, then the
//   same byte-wise comparison ("1,0,10,0" against "1.0.9.0" is "1.0.10.0" < "1.0.9.0").
//
// Separators are found on character boundaries of the active code page.

#include <string>
#include <string_view>

namespace velmora::common {

// True when the server's version is greater in the separator-removing form.
bool server_version_is_newer(std::string_view server, std::string_view local);

// True when the server's version is greater in the dot-normalising form.
bool file_version_is_newer(std::string_view server, std::string_view local);

// text with every occurrence of the single-byte character `from` replaced by `to` (or
// removed when `to` is '\0'), never touching a byte inside a double-byte character.
std::string replace_character(std::string_view text, char from, char to);

} // namespace velmora::common
