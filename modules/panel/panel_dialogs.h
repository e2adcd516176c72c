#pragma once
// What a panel asks the user with the desktop's own menus and dialogs. Each runs modally on the
// panel's thread; Qt's nested loop keeps the player's messages flowing meanwhile.

#include "platform/core/window.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace velmora::panel {

// The panel's native widget, the parent of its dialogs and child controls; null without one.
QWidget* widget_of(platform::WindowHandle);

struct MenuItem {
    std::string text; // UTF-8; an empty text is a separator
    int choice { 0 }; // what popup_menu answers when the item is chosen
    bool checked { false }; // drawn with a check mark
};

// A menu at a point of the panel's window: the choice of the item picked, 0 when none was.
int popup_menu(platform::WindowHandle owner, int x, int y, std::vector<MenuItem> const&);

// A folder picked by the user (starting in the music folder), in the active code page.
std::optional<std::string> choose_folder(platform::WindowHandle owner, QString const& caption);

// A line of text asked of the user; none when cancelled.
std::optional<std::string> ask_text(
    platform::WindowHandle owner, QString const& caption, QString const& label, QString const& start = {});

// The music folder of the desktop.
QString music_folder();

// A text of the active code page from Qt's.
std::string from_qt(QString const&);

} // namespace velmora::panel
