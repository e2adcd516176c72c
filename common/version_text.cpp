/*
 * Compares version texts byte by byte once their separators are removed or turned into dots,
 * through a replacement that works on whole characters of the code page.
 */
#include "common/version_text.h"

#include "common/codepage.h"

namespace velmora::common {

std::string replace_character(std::string_view text, char from, char to)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        auto const length = character_length(text, at);
        // A separator byte that is part of a double-byte character has a length above 1, so it is
        // copied unchanged.
        if (length == 1 && text[at] == from) {
            if (to != '\0')
                result += to;
        } else {
            result.append(text.substr(at, length));
        }
        at += length;
    }
    return result;
}

// std::string::compare orders bytes as unsigned values, as strcmp does.
bool server_version_is_newer(std::string_view server, std::string_view local)
{
    return replace_character(server, ',', '\0').compare(replace_character(local, '.', '\0')) > 0;
}

bool file_version_is_newer(std::string_view server, std::string_view local)
{
    return replace_character(server, ',', '.').compare(replace_character(local, ',', '.')) > 0;
}

} // namespace velmora::common
