/*
 * Splits without copying: each line is a view into the caller's text.
 */
#include "common/text_lines.h"

namespace velmora::common {

std::vector<std::string_view> text_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != '\n' && text[at] != '\r')
            continue;
        lines.push_back(text.substr(start, at - start));
        // A "\r" directly followed by "\n" is one break, so "a\r\nb" gives "a","b" while "a\n\rb"
        // gives "a","","b".
        if (at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    return lines;
}

} // namespace velmora::common
