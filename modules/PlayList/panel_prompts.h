#pragma once
// What the panel asks the user, with the desktop's own dialogs and menus. Each runs modally on
// the panel's thread and keeps the player's messages flowing meanwhile.

#include "platform/core/window.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::playlist {

// What a menu of the panel can ask for.
enum class MenuAction {
    None,
    Play,
    Remove,
    MoveUp,
    MoveDown,
    SelectAll,
    AddFiles,
    AddFolder,
    AddAddress,
    OpenList,
    SaveList,
    Clear,
    SearchLyrics, // the lyric search window for the entry's song
};

class PanelPrompts {
public:
    explicit PanelPrompts(platform::WindowHandle owner)
        : m_owner(owner)
    { }

    std::vector<std::string> choose_files() const;
    std::optional<std::string> choose_folder() const;
    std::optional<std::string> ask_address() const;
    std::optional<std::string> choose_list_to_open() const;
    std::optional<std::string> choose_list_to_save() const;
    void report(std::string_view message) const;
    // Yes or No before the list is cleared.
    bool confirm_clear(std::size_t count) const;

    // The add button's menu and the list's menu, at a point of the panel's window.
    MenuAction add_menu(int x, int y) const;
    MenuAction list_menu(int x, int y, bool on_entries) const;

private:
    platform::WindowHandle m_owner;
};

} // namespace velmora::playlist
