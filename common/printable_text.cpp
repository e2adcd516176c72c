/*
 * Escapes the bytes a terminal could act on before text is shown. All other bytes, including other
 * UTF-8 sequences, pass through unchanged.
 */
#include "common/printable_text.h"

#include <cstdio>

namespace velmora::common {

std::string printable(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    char escape[8];
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto const byte = static_cast<unsigned char>(text[at]);
        // C0 controls and DEL become "\xNN": a tab, 0x09, gives "\x09".
        if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
            continue;
        }
        // U+0080..U+009F: C2 80..C2 9F. A terminal may take U+009B for the start of a sequence.
        if (byte == 0xC2 && at + 1 < text.size()) {
            auto const next = static_cast<unsigned char>(text[at + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                std::snprintf(escape, sizeof escape, "\\u%04X", next);
                shown += escape;
                ++at;
                continue;
            }
        }
        shown += text[at];
    }
    return shown;
}

} // namespace velmora::common
