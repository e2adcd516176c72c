#pragma once
// The player's icon in the desktop's tray, through QSystemTrayIcon: a StatusNotifierItem on
// the session bus where a desktop watches for them, the older embedded icon elsewhere. Its
// menu is the player's context menu; a click (or a middle click) sends the tray toggle 7202 to
// the main window, which shows or hides the player. Where the desktop has no tray there is no
// icon, and the player minimises where it would hide (the frame asks available()).

#include "platform/core/window.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string_view>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace velmora::app {

// The player's own icon, drawn at the sizes desktops ask for.
QIcon program_icon();

class TrayIcon {
public:
    explicit TrayIcon(platform::WindowHandle main_window);
    ~TrayIcon();
    TrayIcon(TrayIcon const&) = delete;
    TrayIcon& operator=(TrayIcon const&) = delete;

    // The desktop shows tray icons now.
    static bool desktop_has_tray();

    // Shows the icon when the desktop has a tray; the menu stays the caller's.
    void show(QMenu* context_menu);
    void set_menu(QMenu* context_menu);
    // The text the icon shows on hover: the song playing, or the program's name.
    void set_tooltip(std::string_view code_page_text);
    bool shown() const;

private:
    platform::WindowHandle m_window;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

// Tells when the desktop minimises a window (its task bar, a key, a window menu), so that the
// player can go into the tray instead. The call comes after the event, on the GUI thread.
class MinimiseWatch final : public QObject {
public:
    MinimiseWatch(QWidget* window, std::function<void()> minimised);
    ~MinimiseWatch() override;
    MinimiseWatch(MinimiseWatch const&) = delete;
    MinimiseWatch& operator=(MinimiseWatch const&) = delete;
    MinimiseWatch(MinimiseWatch&&) = delete;
    MinimiseWatch& operator=(MinimiseWatch&&) = delete;

protected:
    bool eventFilter(QObject*, QEvent*) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_minimised;
};

} // namespace velmora::app
