#pragma once
// The four font and colour records the preferences edit: the play list's, the lyric line's
// (the info strip of the main and mini windows), the tray lyric bar's and the desktop lyric's.
// Each lives in its own section of Info.ini, where the windows that draw with it read it:
//
//   play list      "LIST_FONT"         font, height, weight; normal, select, play, back, selback
//   lyrics         "TEXT_INFO"         font, height, weight; normal
//   mini lyric     "TRAY_LYRIC"        font, height, weight; normal, over, down, press, shadow
//                                      ("TRAY_LYRIC_NEXT" follows it, two units smaller)
//   desktop lyric  "DESK_LYRICS_INFO"  fontname, height; backback, backline, foreback, foreline
//
// Colours are 0x00BBGGRR values stored as decimal. The skin writes "TEXT_INFO" and "TRAY_LYRIC"
// when it is applied; the records are read from the file when the preferences open and written
// back only when the preferences changed them.

#include "common/language.h"
#include "common/profile.h"

#include <array>
#include <cstdint>
#include <string>

namespace velmora::settings {

// A colour left to the skin: the window draws that colour as its skin says (stored as -1).
inline constexpr std::uint32_t skin_colour = 0xFFFFFFFF;

struct FontRecord {
    std::string face;
    int height { 0 };
    int weight { 400 };
    std::array<std::uint32_t, 5> colours {}; // in the order of the record's keys above
    bool operator==(FontRecord const&) const = default;
};

struct FontRecords {
    // The play list draws in its skin's style unless the user chose a font for it ("LIST_FONT"
    // is in the file).
    bool play_list_chosen { false };
    FontRecord play_list;
    FontRecord lyrics;
    FontRecord mini_lyric;
    FontRecord desktop_lyric;
    bool operator==(FontRecords const&) const = default;
};

// An absent key takes its default: the play list's face and height and the desktop lyric's
// whole style from the language texts (212, 213 and 206 to 211), the play list's colours the
// skin's, the others face "", height 8, weight 400, colour 0.
FontRecords read_font_records(common::ProfileFile const& info, common::LanguageTable const& texts);
// Writes the sections of the records that differ from `before`.
void write_changed_font_records(FontRecords const& now, FontRecords const& before, common::ProfileFile& info);

} // namespace velmora::settings
