#pragma once
// The player's six menus as Qt menus (they follow the desktop's look), built from the menu
// layout and the language texts. The skins, colour themes and languages are listed afresh every
// time their pop-up is about to be shown, and every item's check mark and enabled state are
// asked for then. A chosen item posts its command to the main window, so the command runs after
// the menu has closed, on the window's thread, exactly as a button's would.
//
// Names that come from files (skin packages, colour themes, language files) are shown as they
// are: an "&" in them is never taken for a keyboard mnemonic. Everything runs on the GUI thread.

#include "common/language_choice.h"
#include "common/messages.h"
#include "platform/core/window.h"
#include "player/menus/menu_layout.h"
#include "player/menus/menu_texts.h"

#include <QPoint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QAction;

namespace velmora::menus {

// At most this many skin packages are listed: their commands 5310 upwards must stay below the
// next command number in use (5401), or a skin would be taken for another command.
inline constexpr std::size_t max_listed_skins = messages::CommandSkinLast - messages::CommandSkinFirst + 1;
inline constexpr std::size_t max_listed_languages = messages::CommandLanguageLast - messages::CommandLanguageFirst + 1;

struct MenuSources {
    platform::WindowHandle window { 0 }; // where the chosen commands go
    std::filesystem::path program_directory;
    std::function<bool(unsigned command)> checked;
    std::function<bool(unsigned command)> enabled;
    std::function<std::string()> current_skin; // the current package's file name
    std::function<int()> current_theme; // -1 none, 5702 the user theme, 5703... predefined
    std::function<std::uint32_t()> current_language;
};

class PlayerMenus {
public:
    explicit PlayerMenus(MenuSources);
    ~PlayerMenus();
    PlayerMenus(PlayerMenus const&) = delete;
    PlayerMenus& operator=(PlayerMenus const&) = delete;

    // Builds every menu anew with these texts: at start and when the language changes.
    void build(MenuTexts);

    QMenu* menu(int index) const;
    // Shows menu `index` with its top-left corner at the screen point and returns when it has
    // closed (the chosen command is then waiting in the window's queue).
    void popup(int index, QPoint screen_point);
    // True while one of the menus is open.
    bool is_open() const;

    // What the last listing put at a command of the lists; empty or none when nothing.
    std::string skin_name(unsigned command) const; // "Dark" for the package "Dark.velmora"
    std::optional<std::uint32_t> language(unsigned command) const;

private:
    void fill(QMenu&, std::vector<MenuItem> const&);
    void fill_skins(QMenu&);
    void fill_themes(QMenu&);
    void fill_languages(QMenu&);
    void refresh_marks(QMenu&) const;
    QAction* add_command(QMenu&, unsigned command, QString const& text, Mark);

    MenuSources m_sources;
    MenuTexts m_texts;
    std::vector<std::unique_ptr<QMenu>> m_menus;
    std::vector<std::string> m_skins; // listed package names, without ".velmora"
    std::vector<common::InstalledLanguage> m_languages;
    int m_open { 0 };
};

} // namespace velmora::menus
