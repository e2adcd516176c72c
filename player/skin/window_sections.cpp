/*
 * Holds fixed tables of the sections and control names each skinned window uses and answers
 * lookups by window name. sections_of and expected_controls match the same four window names. An
 * unknown window gets every section but no controls, and expected_image_count uses that empty list
 * to return 0. For known windows the image count depends on the control name alone.
 */
#include "player/skin/window_sections.h"

#include <array>

namespace velmora::skin {
namespace {

// The arrays are constexpr with static storage, so the spans returned below stay valid for the
// whole program.
constexpr std::array<std::string_view, 8> main_sections
    = { "//Background", "//Status", "//Slider", "//Controls", "//InfoText", "//Time", "//Vis", "//Menu" };
constexpr std::array<std::string_view, 7> mini_sections
    = { "//Background", "//Controls", "//Status", "//Slider", "//InfoText", "//Time", "//Vis" };
constexpr std::array<std::string_view, 3> tray_lyric_sections = { "//Background", "//InfoText", "//Controls" };
constexpr std::array<std::string_view, 3> notice_sections = { "//Background", "//BrowserInfo", "//Controls" };
constexpr std::array<std::string_view, 9> every_section = { "//Background", "//Controls", "//Status", "//Slider",
    "//InfoText", "//Time", "//Vis", "//Menu", "//BrowserInfo" };

constexpr std::array<std::string_view, 33> main_controls
    = { "MAIN", "PLAY", "PAUSE", "STOP", "NEXT", "PREV", "OPEN", "PLAYLIST", "EQUALIZER", "MLIBRARY", "MAIN_SYS_EXIT",
          "MAIN_SYS_HIDE", "MAIN_SYS_MINI", "REPEAT", "SHUFFLE", "VOL_MUTE", "STEREO", "PLAYBAR_BACK", "PLAYBAR_THUMB",
          "VOL_BACK", "VOL_THUMB", "TIME_BIG", "TIME_BIG_SP", "TIME_BIG_REMAIN", "KBPS", "KHZ", "TEXT_INFO", "SPECTRUM",
          "MENU_FILE", "MENU_PLAY", "MENU_VIEW", "MENU_OPTION", "MENU_HELP" };
constexpr std::array<std::string_view, 13> mini_controls = { "MINI_BACK", "PLAY", "PAUSE", "STOP", "NEXT", "PREV",
    "VOL_BACK", "VOL_THUMB", "TIME_BIG", "TIME_BIG_SP", "TEXT_INFO", "SPECTRUM", "MINI_SYS_FULL" };
constexpr std::array<std::string_view, 13> tray_lyric_controls = { "TLYRIC_BACK", "TLYRIC_TEXT_INFO", "PLAY", "PAUSE",
    "STOP", "NEXT", "PREV", "EXIT", "MAIN", "SYNC_PLUS", "SYNC_MINUS", "MARCATONE", "MOVE" };
constexpr std::array<std::string_view, 4> notice_controls
    = { "ENOTICE_BACK", "ENOTICE_BROWER_INFO", "EXIT", "NEVER_SHOW" };

} // namespace

std::span<std::string_view const> sections_of(std::string_view window)
{
    if (window == "MAIN")
        return main_sections;
    if (window == "MAIN_MINI")
        return mini_sections;
    if (window == "MRQIX_LYRIC")
        return tray_lyric_sections;
    if (window == "NOTICE")
        return notice_sections;
    // Any other window name, including an empty one, gets the full list.
    return every_section;
}

std::span<std::string_view const> expected_controls(std::string_view window)
{
    if (window == "MAIN")
        return main_controls;
    if (window == "MAIN_MINI")
        return mini_controls;
    if (window == "MRQIX_LYRIC")
        return tray_lyric_controls;
    if (window == "NOTICE")
        return notice_controls;
    return {};
}

int expected_image_count(std::string_view window, std::string_view control)
{
    // A window without a control list has no image rule, whatever the control.
    if (expected_controls(window).empty())
        return 0;
    // The order of checks matters: names matched exactly come before the suffix rule. "VOL_BACK"
    // or "MINI_BACK" get 3 from the suffix, while "TIME_BIG_SP" falls through to 1 because only
    // the exact "TIME_BIG" gets 10.
    if (control == "REPEAT")
        return 3;
    if (control == "SHUFFLE" || control == "VOL_MUTE" || control == "STEREO" || control == "SPECTRUM")
        return 2;
    // Thumbs: normal, hovered, dragged. Slider backs: the track and the patch under the thumb.
    // Stretchable backgrounds: left cap, tile, right cap.
    if (control.ends_with("_THUMB") || control.ends_with("_BACK"))
        return 3;
    if (control == "TIME_BIG" || control == "KBPS" || control == "KHZ")
        return 10;
    return 1;
}

} // namespace velmora::skin
