/*
 * Converts between the program's code-page text and TagLib's Unicode strings, going through UTF-8
 * both ways, with a length-checked variant for lyrics and a line-break normaliser.
 */
#include "modules/lyrictag/tag_text.h"

#include "common/codepage.h"
#include "player/lyrics/lyric_limits.h"

namespace velmora::lyrictag {

TagLib::String to_tag_string(std::string_view text)
{
    return TagLib::String(common::to_utf8(text), TagLib::String::UTF8);
}

std::string from_tag_string(TagLib::String const& text)
{
    // to8Bit(true) yields UTF-8, which from_utf8 turns into code-page bytes.
    return common::from_utf8(text.to8Bit(true));
}

std::optional<std::string> lyric_from_tag_string(TagLib::String const& text)
{
    if (text.size() > lyrics::max_lyric_text)
        return std::nullopt;
    auto converted = from_tag_string(text);
    // A character may become several bytes in the code page, so the converted text is checked
    // again.
    if (converted.size() > lyrics::max_lyric_text)
        return std::nullopt;
    return converted;
}

std::string with_line_feeds(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // A "\r\n" pair is consumed as one break: "a\r\nb\rc" becomes "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace velmora::lyrictag
