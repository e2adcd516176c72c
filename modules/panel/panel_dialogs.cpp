/*
 * Gives a panel Qt's modal menu, folder picker and text prompt. Each one is parented to the Qt
 * widget that the current back end keeps for the panel's window handle. Each builds its widget on
 * the stack and runs it with exec, so it returns only after the user closes it. Text answers pass
 * through from_qt into the active code page.
 */
#include "modules/panel/panel_dialogs.h"

#include "common/codepage.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/native_window.h"
#include "platform/gui/qt_backend.h"
#include "platform/gui/window_ops.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QStandardPaths>

namespace velmora::panel {

QWidget* widget_of(platform::WindowHandle window)
{
    // With no back end installed there is no widget, and the dialogs open without a parent.
    auto* backend = platform::QtBackend::current();
    return backend ? backend->native_window(window) : nullptr;
}

std::string from_qt(QString const& text)
{
    // toStdString yields UTF-8, which from_utf8 turns into the active code page that the rest of
    // the player uses.
    return common::from_utf8(text.toStdString());
}

QString music_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
}

int popup_menu(platform::WindowHandle owner, int x, int y, std::vector<MenuItem> const& items)
{
    QMenu menu(widget_of(owner));
    // Each made action is paired with its item's choice so the action exec returns can be mapped
    // back; separators get no pair.
    std::vector<std::pair<QAction*, int>> actions;
    for (auto const& item : items) {
        if (item.text.empty()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        actions.emplace_back(action, item.choice);
    }
    // x and y are in the owner's client coordinates, and exec wants a screen point.
    platform::Point const at = platform::client_to_screen(owner, { x, y });
    QAction* chosen = menu.exec(QPoint(at.x, at.y));
    // A dismissed menu makes exec answer null, which matches no pair and falls through to 0, so an
    // item whose choice is 0 can't be told from no choice.
    for (auto const& [made, choice] : actions)
        if (made == chosen)
            return choice;
    return 0;
}

std::optional<std::string> choose_folder(platform::WindowHandle owner, QString const& caption)
{
    QFileDialog dialog(
        widget_of(owner), caption, QString::fromStdString(platform::existing_folder(from_qt(music_folder()))));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // A cancelled dialog, or an accepted one with nothing selected, gives none; otherwise the
    // first selected path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return from_qt(dialog.selectedFiles().front());
}

std::optional<std::string> ask_text(
    platform::WindowHandle owner, QString const& caption, QString const& label, QString const& start)
{
    QInputDialog dialog(widget_of(owner));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setTextValue(start);
    // Only cancelling gives none; accepting an empty field answers an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return from_qt(dialog.textValue());
}

} // namespace velmora::panel
