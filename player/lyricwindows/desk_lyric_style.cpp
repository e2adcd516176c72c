/*
 * Loads the desk lyric window's text style from its profile section, falling back key by key to
 * defaults held as texts in the language table. A font face or number that is absent reads as the
 * missing_key value, and each such key takes its default. If any key did, the whole style is
 * written back through write_desk_lyric_style and the profile is saved, so the next read finds
 * every key.
 */
#include "player/lyricwindows/desk_lyric_style.h"

#include <cstdlib>
#include <string>

namespace velmora::lyricwindows {
namespace {

// The language texts that hold the defaults (decimal colours and height).
constexpr std::string_view default_face_key = "sz_def_desk_font_name";
constexpr std::string_view default_unsung_fill_key = "sz_def_desk_font_bkbk";
constexpr std::string_view default_unsung_outline_key = "sz_def_desk_font_bkline";
constexpr std::string_view default_sung_fill_key = "sz_def_desk_font_forebk";
constexpr std::string_view default_sung_outline_key = "sz_def_desk_font_foreline";
constexpr std::string_view default_height_key = "sz_def_desk_font_height";

int language_number(common::LanguageTable const& texts, std::string_view key)
{
    // strtol gives 0 for a default text that holds no leading number.
    return static_cast<int>(std::strtol(texts.text(key).c_str(), nullptr, 10));
}

} // namespace

DeskLyricStyleRead read_desk_lyric_style(common::ProfileFile& info, common::LanguageTable const& texts)
{
    DeskLyricStyleRead read;
    auto& style = read.style;
    // The font face is read with the missing_key number, as text, as its default, so a stored face
    // equal to that text also counts as missing.
    auto const sentinel = std::to_string(missing_key);
    bool missing = false;

    style.font_face = info.read_string(desk_lyric_section, "fontname", sentinel, skin::font_face_capacity);
    if (style.font_face == sentinel) {
        style.font_face = texts.text(default_face_key);
        missing = true;
    }
    struct Number {
        std::string_view key;
        std::string_view default_key;
        int* value;
    };
    int background = 0;
    int highlight = 0;
    int foreground = 0;
    int playing = 0;
    for (auto [key, default_key, value] : { Number { "backback", default_unsung_fill_key, &background },
             Number { "backline", default_unsung_outline_key, &highlight },
             Number { "foreback", default_sung_fill_key, &foreground },
             Number { "foreline", default_sung_outline_key, &playing },
             Number { "height", default_height_key, &style.height } }) {
        *value = info.read_int(desk_lyric_section, key, missing_key);
        // A stored value equal to missing_key cannot be told from an absent key and is replaced as
        // well.
        if (*value == missing_key) {
            *value = language_number(texts, default_key);
            missing = true;
        }
    }
    // Colours travel as ints in both directions; write_desk_lyric_style stores them with the same
    // casts under the same keys.
    style.background_color = static_cast<platform::ColorRef>(background);
    style.highlight_color = static_cast<platform::ColorRef>(highlight);
    style.foreground_color = static_cast<platform::ColorRef>(foreground);
    style.playing_color = static_cast<platform::ColorRef>(playing);
    if (missing) {
        write_desk_lyric_style(style, info);
        // written_back is set only here, from the result of the save.
        read.written_back = info.save();
    }
    return read;
}

void write_desk_lyric_style(skin::SkinTextStyle const& style, common::ProfileFile& info)
{
    info.write_string(desk_lyric_section, "fontname", style.font_face);
    info.write_int(desk_lyric_section, "backback", static_cast<int>(style.background_color));
    info.write_int(desk_lyric_section, "backline", static_cast<int>(style.highlight_color));
    info.write_int(desk_lyric_section, "foreback", static_cast<int>(style.foreground_color));
    info.write_int(desk_lyric_section, "foreline", static_cast<int>(style.playing_color));
    info.write_int(desk_lyric_section, "height", style.height);
}

} // namespace velmora::lyricwindows
