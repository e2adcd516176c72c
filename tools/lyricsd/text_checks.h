#pragma once
// Checks on texts before they are stored: both stores must see the same texts, and PostgreSQL
// refuses what is not UTF-8 or holds a NUL byte, where SQLite would keep it.

#include <string_view>

namespace velmora::lyricsd {

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF) without NUL.
bool is_storable_text(std::string_view);

// Storable text without control characters other than tab, CR and LF.
bool is_plain_text(std::string_view);

} // namespace velmora::lyricsd
