#pragma once
// The texts of the menus: the language file's value under an item's section and number, or,
// when the file lacks it, the built-in English text (so a missing language file still gives
// readable menus). Texts are in the active code page, as the language file holds them.

#include "common/profile.h"

#include <string>
#include <string_view>

namespace velmora::menus {

class MenuTexts {
public:
    MenuTexts() = default; // every text at its built-in default
    explicit MenuTexts(common::ProfileFile language_file)
        : m_file(std::move(language_file))
    { }

    std::string text(std::string_view section, unsigned number) const;
    // "MMCOLORTHEME" 5699 not 0: the colour themes are named by their "engname".
    bool english_theme_names() const;

    // The built-in English text of a number; empty for a number no menu uses.
    static std::string_view default_text(unsigned number);

private:
    common::ProfileFile m_file;
};

} // namespace velmora::menus
