/*
 * Finds the text of a menu item. It first looks in the language file under the item's section,
 * keyed by the command number in decimal. If that is absent or empty, it falls back to a built-in
 * English table keyed by the same numbers. The table is a function-local static built on first
 * use. Fallback texts are converted from UTF-8 so both paths return the same encoding. A separate
 * flag read from the colour theme section chooses which of the two theme names is shown.
 */
#include "player/menus/menu_texts.h"

#include "common/codepage.h"
#include "common/messages.h"

#include <unordered_map>

namespace velmora::menus {

namespace {

using namespace messages;

// Keyed by number alone, not by section. A command shown in several menus, such as Play in both
// the Play and Context menus, has one default text.
std::unordered_map<unsigned, std::string_view> const& defaults()
{
    static std::unordered_map<unsigned, std::string_view> const texts {
        { CommandAddFiles, "Add Files..." },
        { CommandAddFolder, "Add Folder..." },
        { CommandAddAddress, "Add Stream Address..." },
        { CommandOpenList, "Open Play List..." },
        { CommandSaveList, "Save Play List..." },
        { CommandExit, "Exit" },
        { CommandPrevious, "Previous" },
        { CommandPlay, "Play" },
        { CommandPause, "Pause" },
        { CommandStop, "Stop" },
        { CommandNext, "Next" },
        { CommandSeekBack, "Back 5 Seconds" },
        { CommandSeekForward, "Forward 5 Seconds" },
        { MenuRepeat, "Repeat" },
        { CommandRepeatOff, "Repeat Off" },
        { CommandRepeatOne, "Repeat One" },
        { CommandRepeatAll, "Repeat All" },
        { CommandShuffle, "Shuffle" },
        { CommandVolumeUp, "Volume Up" },
        { CommandVolumeDown, "Volume Down" },
        { CommandMute, "Mute" },
        { CommandLyricSearch, "Search Lyrics..." },
        { CommandSyncPlus, "Lyrics Later (+0.2 s)" },
        { CommandSyncMinus, "Lyrics Earlier (-0.2 s)" },
        { CommandTogglePlayList, "Play List" },
        { CommandToggleEqualizer, "Equalizer" },
        { CommandToggleLibrary, "Media Library" },
        { CommandToggleMiniMode, "Mini Mode" },
        { CommandToggleDesktopLyric, "Desktop Lyrics" },
        { CommandToggleRemainingTime, "Show Remaining Time" },
        { CommandTrayLyric, "Tray Lyrics" },
        { CommandTrayToggle, "Show/Hide Velmora" },
        { MenuSkins, "Skins" },
        { ColorThemeMenu, "Colour Themes" },
        { ColorThemeOriginal, "Skin's Own Colours" },
        { ColorThemeUser, "My Colour Theme..." },
        { CommandSkinInformation, "Skin Information..." },
        { MenuLanguage, "Language" },
        { CommandToggleNotification, "Song Notifications" },
        { CommandToggleTrayMode, "Minimize to the Tray" },
        { CommandToggleAlwaysOnTop, "Always on Top" },
        { CommandTogglePlayOnStart, "Play When Started from the Tray" },
        { CommandPreferences, "Preferences..." },
        { CommandMoreSkins, "More Skins..." },
        { CommandUserGuide, "User Guide" },
        { CommandAbout, "About Velmora..." },
        { MenuContextPlayback, "Playback" },
        { MenuContextVolume, "Volume" },
    };
    return texts;
}

} // namespace

// Returns an empty view for an unknown number. Found views point at string literals, so they stay
// valid after the call.
std::string_view MenuTexts::default_text(unsigned number)
{
    auto const found = defaults().find(number);
    return found == defaults().end() ? std::string_view() : found->second;
}

// The number becomes the key in decimal, so section "MMPLAY" with 5104 reads key "5104". A value
// that is present but empty counts as missing, so a blank entry in the language file does not
// blank the item. The English default is converted from UTF-8 into the active code page, because
// the file's values are already in that code page.
std::string MenuTexts::text(std::string_view section, unsigned number) const
{
    std::string const key = std::to_string(number);
    if (auto value = m_file.find(section, key); value && !value->empty())
        return *value;
    return common::from_utf8(default_text(number));
}

// The key is missing → the default 1 applies, so English names are used unless the language file
// sets the key to 0.
bool MenuTexts::english_theme_names() const
{
    return m_file.read_int("MMCOLORTHEME", std::to_string(MenuEnglishThemeNames), 1) != 0;
}

} // namespace velmora::menus
