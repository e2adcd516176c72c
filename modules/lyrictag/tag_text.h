#pragma once
// Our texts are bytes in the active code page; tags hold Unicode.

#include <string>
#include <string_view>
#include <taglib/tstring.h>

namespace velmora::lyrictag {

TagLib::String to_tag_string(std::string_view text);
std::string from_tag_string(TagLib::String const&);

// "\r\n" and lone "\r" become "\n": tags separate lines with "\n".
std::string with_line_feeds(std::string_view text);

} // namespace velmora::lyrictag
