#pragma once
// The desktop lyric's style in "DESK_LYRICS_INFO" of Info.ini: its face, its four colours and its
// height, held as a SkinTextStyle (face "fontname", background "backback", highlight
// "backline", foreground "foreback", playing "foreline", height "height"). A key that is
// missing takes the language's default; when any did, the six keys are written back at once.

#include "common/language.h"
#include "common/profile.h"
#include "player/skin/skin_text_style.h"

namespace velmora::lyricwindows {

inline constexpr std::string_view desk_lyric_section = "DESK_LYRICS_INFO";
// What reading a key yields when it is missing.
inline constexpr int missing_key = 16'777'300;

struct DeskLyricStyleRead {
    skin::SkinTextStyle style;
    bool written_back { false }; // a key was missing: the six were written and the file saved
};

DeskLyricStyleRead read_desk_lyric_style(common::ProfileFile& info, common::LanguageTable const&);
// The six style keys.
void write_desk_lyric_style(skin::SkinTextStyle const&, common::ProfileFile& info);

} // namespace velmora::lyricwindows
