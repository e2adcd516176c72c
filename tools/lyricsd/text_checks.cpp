/*
 * Decides whether text may be stored. is_storable_text walks the string one UTF-8 sequence at a
 * time through sequence_length and refuses a NUL byte or any sequence that length rejects.
 * is_plain_text first refuses control bytes other than tab, CR and LF, and DEL, then runs the same
 * walk.
 */
#include "tools/lyricsd/text_checks.h"

#include <cstdint>

namespace velmora::lyricsd {
namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0.
std::size_t sequence_length(std::string_view text, std::size_t at)
{
    // Reads are relative to at. byte(0) is in range because callers only pass at < size; the
    // others are reached only after the length check below.
    auto const byte = [&](std::size_t n) { return static_cast<std::uint8_t>(text[at + n]); };
    std::uint8_t const lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    std::uint32_t code = 0;
    // The lead byte sets the length, the smallest code point that length may carry, and the
    // payload bits. For example, 0xC3 gives length 2 with code 3.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        code = lead & 0x07;
    } else {
        // A lone continuation byte (10xxxxxx) or a lead of 0xF8 or above.
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t n = 1; n < length; ++n) {
        if ((byte(n) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(n) & 0x3F);
    }
    // C0 80 decodes to 0, below 0x80, and is refused as overlong; ED A0 80 decodes to 0xD800, a
    // surrogate.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

bool is_storable_text(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '\0')
            return false;
        std::size_t const length = sequence_length(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

bool is_plain_text(std::string_view text)
{
    for (unsigned char const c : text)
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F)
            return false;
    return is_storable_text(text);
}

} // namespace velmora::lyricsd
