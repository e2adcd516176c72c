#pragma once
// The lines of a text, whatever its line breaks.

#include <string_view>
#include <vector>

namespace velmora::common {

// Split at "\r\n", "\n" or "\r". A text that ends with a line break ends with an empty line,
// and an empty text is one empty line.
std::vector<std::string_view> text_lines(std::string_view text);

} // namespace velmora::common
