#pragma once
// The fonts and colours a skin gives its text areas, read from a "//MainInfo" section and
// handed on through the settings file "Info.ini" to the info strip and the tray lyric window.

#include "common/profile.h"
#include "platform/gui/color.h"

#include <string>

namespace velmora::skin {

inline constexpr std::size_t font_face_capacity = 100; // bytes with the terminating NUL

struct SkinTextStyle {
    std::string font_face;
    platform::ColorRef normal_color { 0 }; // FontNmcolor
    platform::ColorRef highlight_color { 0 }; // FontHighcolor
    platform::ColorRef playing_color { 0 }; // FontPlaycolor
    platform::ColorRef background_color { 0 }; // Bgcolor
    platform::ColorRef foreground_color { 0 }; // Fgcolor
    int height { 8 };
    int weight { 400 };
};

// Writes "normal", "height", "weight" and "font" to the sections "TEXT_INFO", "TRAY_LYRIC"
// and "TRAY_LYRIC_NEXT" (the next line two units smaller), and saves the file.
bool write_text_style(SkinTextStyle const&, common::ProfileFile& settings);

} // namespace velmora::skin
