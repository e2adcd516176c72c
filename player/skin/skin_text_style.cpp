/*
 * Copies a skin's text style into three sections of a settings file, one section at a time, then
 * saves the file. The next-line section gets the height minus 2 (height 12 is written as 10), and
 * save's result is returned.
 */
#include "player/skin/skin_text_style.h"

namespace velmora::skin {

bool write_text_style(SkinTextStyle const& style, common::ProfileFile& settings)
{
    struct Target {
        char const* section;
        int height_change;
    };
    for (auto target : { Target { "TEXT_INFO", 0 }, Target { "TRAY_LYRIC", 0 }, Target { "TRAY_LYRIC_NEXT", -2 } }) {
        settings.write_int(target.section, "normal", static_cast<int>(style.normal_color));
        settings.write_int(target.section, "height", style.height + target.height_change);
        settings.write_int(target.section, "weight", style.weight);
        settings.write_string(target.section, "font", style.font_face);
    }
    return settings.save();
}

} // namespace velmora::skin
