#pragma once
// The player's menus as data: six pop-ups built at run time from command numbers. Every item's
// text is the language file's value under the item's section, with the command number in
// decimal as key ("MMPLAY", "5104"). Three lists are filled when their pop-up is about to be
// shown: the skin packages, the colour themes and the installed language files.

#include <string_view>
#include <vector>

namespace velmora::menus {

enum class ItemKind {
    Command,
    Separator,
    Popup, // `number` is the key of its title; `items` its items
    SkinList, // the skin packages, commands 5310 upwards
    ThemeList, // the predefined colour themes, commands 5703 upwards
    LanguageList, // the installed language files, commands 5810 upwards
};

// How an item shows a state: a check mark, or the dot of one choice among several.
enum class Mark { None, Check, Radio };

struct MenuItem {
    ItemKind kind { ItemKind::Command };
    unsigned number { 0 };
    std::string_view section;
    Mark mark { Mark::None };
    std::vector<MenuItem> items;
};

struct MenuDefinition {
    std::string_view title; // the fixed bar word: "File", "Play", ...
    std::vector<MenuItem> items;
};

// The menus in their order: the skinned menu buttons pop up the first five, the right button
// and the tray icon the sixth.
enum MenuIndex : int {
    MenuFile,
    MenuPlay,
    MenuView,
    MenuOption,
    MenuHelp,
    MenuContext,
    MenuCount,
};

std::vector<MenuDefinition> const& menu_layout();

// The pop-up a skinned menu button opens ("MENU_PLAY" -> MenuPlay); -1 for other names.
int menu_of_button(std::string_view control_name);

} // namespace velmora::menus
