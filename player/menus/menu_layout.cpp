/*
 * Describes the player's menus as a tree of MenuItem values. The tree is built once, on the first
 * call to menu_layout, and kept for the rest of the program. Small helpers make commands,
 * separators, pop-ups and placeholder list items. build pushes the six menus in the same order as
 * the MenuIndex values, so an index from menu_of_button or MenuContext picks the right definition.
 * Each item carries the language file section its text is read from, and that section does not
 * have to match the menu it sits in.
 */
#include "player/menus/menu_layout.h"

#include "common/messages.h"

namespace velmora::menus {

namespace {

using namespace messages;

// Section names of the language file. The texts are looked up under these, so a command keeps its
// section wherever it appears; the context menu's playback items still read from the play section.
constexpr std::string_view file = "MMFILE";
constexpr std::string_view play = "MMPLAY";
constexpr std::string_view view = "MMVIEW";
constexpr std::string_view option = "MMOPTION";
constexpr std::string_view color_theme = "MMCOLORTHEME";
constexpr std::string_view help = "MMHELP";
constexpr std::string_view context = "MMCONTEXT";
// Used only for the tray lyric and tray show/hide commands, in both the View and Context menus.
constexpr std::string_view tray = "TRAY_MENU";

// A plain command with no sub-items; the mark defaults to None unless a check or radio state is
// wanted.
MenuItem item(unsigned number, std::string_view section, Mark mark = Mark::None)
{
    return { ItemKind::Command, number, section, mark, {} };
}

// Number 0 and an empty section: fill adds a separator without looking up any text for it.
MenuItem separator()
{
    return { ItemKind::Separator, 0, {}, Mark::None, {} };
}

// The pop-up's own number is the key of its title text in the given section; the sub-items are
// moved in.
MenuItem popup(unsigned number, std::string_view section, std::vector<MenuItem> items)
{
    return { ItemKind::Popup, number, section, Mark::None, std::move(items) };
}

// A placeholder that fill expands into file-based entries each time the pop-up opens. Its number
// and section are never read, and the fill functions give each listed entry its own Radio mark.
MenuItem list(ItemKind kind)
{
    return { kind, 0, {}, Mark::Radio, {} };
}

// A function rather than a single value because both the Play and Context menus carry this pop-up.
// The three Radio items share one action group in the Qt pop-up, so only one repeat mode shows as
// chosen.
MenuItem repeat_modes()
{
    return popup(MenuRepeat, play,
        { item(CommandRepeatOff, play, Mark::Radio), item(CommandRepeatOne, play, Mark::Radio),
            item(CommandRepeatAll, play, Mark::Radio) });
}

// Shared by the Option and Context menus; the language files are listed when the pop-up opens.
MenuItem languages()
{
    return popup(MenuLanguage, option, { list(ItemKind::LanguageList) });
}

// The push order here is the menu index order (File 0 ... Context 5). Reordering the pushes would
// make the skinned buttons open the wrong menus.
std::vector<MenuDefinition> build()
{
    std::vector<MenuDefinition> menus;
    menus.push_back({ "File",
        { item(CommandAddFiles, file), item(CommandAddFolder, file), item(CommandAddAddress, file), separator(),
            item(CommandOpenList, file), item(CommandSaveList, file), separator(), item(CommandExit, file) } });
    menus.push_back({ "Play",
        { item(CommandPrevious, play), item(CommandPlay, play), item(CommandPause, play), item(CommandStop, play),
            item(CommandNext, play), separator(), item(CommandSeekBack, play), item(CommandSeekForward, play),
            separator(), repeat_modes(), item(CommandShuffle, play, Mark::Check), separator(),
            item(CommandVolumeUp, play), item(CommandVolumeDown, play), item(CommandMute, play, Mark::Check),
            separator(), item(CommandLyricSearch, play), separator(), item(CommandSyncPlus, play),
            item(CommandSyncMinus, play) } });
    menus.push_back({ "View",
        { item(CommandTogglePlayList, view, Mark::Check), item(CommandToggleEqualizer, view, Mark::Check),
            item(CommandToggleLibrary, view, Mark::Check), separator(), item(CommandToggleMiniMode, view, Mark::Check),
            item(CommandToggleDesktopLyric, view, Mark::Check), item(CommandToggleRemainingTime, view, Mark::Check),
            separator(), item(CommandTrayLyric, tray, Mark::Check) } });
    // The colour theme pop-up puts the predefined themes first, then the skin's own colours and
    // the user theme. All of them are Radio items in one pop-up, so they form a single exclusive
    // group.
    menus.push_back({ "Option",
        { popup(MenuSkins, option, { list(ItemKind::SkinList) }),
            popup(ColorThemeMenu, color_theme,
                { list(ItemKind::ThemeList), separator(), item(ColorThemeOriginal, color_theme, Mark::Radio),
                    item(ColorThemeUser, color_theme, Mark::Radio) }),
            separator(), item(CommandSkinInformation, option), languages(), separator(),
            item(CommandToggleNotification, option, Mark::Check), item(CommandToggleTrayMode, option, Mark::Check),
            separator(), item(CommandToggleAlwaysOnTop, option, Mark::Check), separator(),
            item(CommandTogglePlayOnStart, option, Mark::Check), item(CommandPreferences, option) } });
    menus.push_back({ "Help", { item(CommandUserGuide, help), separator(), item(CommandAbout, help) } });
    // The context menu reuses the bar menus' command numbers. A command chosen here posts the same
    // message as the one in the bar, and is checked or enabled by the same callbacks.
    menus.push_back({ "Context",
        { item(CommandAddFiles, file), item(CommandAddFolder, file), item(CommandAddAddress, file),
            item(CommandOpenList, file), item(CommandSaveList, file), separator(),
            popup(MenuContextPlayback, context,
                { item(CommandPrevious, play), item(CommandPlay, play), item(CommandStop, play),
                    item(CommandNext, play), item(CommandSeekBack, play), item(CommandSeekForward, play) }),
            popup(MenuContextVolume, context,
                { item(CommandVolumeUp, play), item(CommandVolumeDown, play), item(CommandMute, play, Mark::Check) }),
            repeat_modes(), item(CommandShuffle, play, Mark::Check), separator(), item(CommandLyricSearch, play),
            separator(), item(CommandSyncPlus, play), item(CommandSyncMinus, play), separator(),
            item(CommandTrayLyric, tray, Mark::Check), separator(), item(CommandMoreSkins, option), separator(),
            languages(), item(CommandToggleAlwaysOnTop, option, Mark::Check),
            item(CommandTogglePlayOnStart, option, Mark::Check), item(CommandPreferences, option), separator(),
            item(CommandTrayToggle, tray), item(CommandExit, file) } });
    return menus;
}

} // namespace

// A function-local static, initialised once (thread-safe under C++11). The returned reference
// stays valid until the program exits, and items in it can be referred to from long-lived Qt
// connections.
std::vector<MenuDefinition> const& menu_layout()
{
    static std::vector<MenuDefinition> const menus = build();
    return menus;
}

// The array's positions match MenuFile to MenuHelp. "MENU_VIEW" is found at index 2, which is
// MenuView. The context menu has no button, so "MENU_CONTEXT" and any other name give -1.
int menu_of_button(std::string_view control_name)
{
    constexpr std::string_view buttons[] = { "MENU_FILE", "MENU_PLAY", "MENU_VIEW", "MENU_OPTION", "MENU_HELP" };
    for (int index = 0; index < static_cast<int>(std::size(buttons)); ++index)
        if (control_name == buttons[index])
            return index;
    return -1;
}

} // namespace velmora::menus
