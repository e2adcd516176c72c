#pragma once
// Our texts are bytes in the active code page; tags hold Unicode.

#include <optional>
#include <string>
#include <string_view>
#include <taglib/tstring.h>

namespace velmora::lyrictag {

TagLib::String to_tag_string(std::string_view text);
std::string from_tag_string(TagLib::String const&);
// A lyric held in a tag: nothing when it is longer than any lyric can be (every character is at
// least a byte, so a longer tag string is refused before it is converted).
std::optional<std::string> lyric_from_tag_string(TagLib::String const&);

// "\r\n" and lone "\r" become "\n": tags separate lines with "\n".
std::string with_line_feeds(std::string_view text);

} // namespace velmora::lyrictag
