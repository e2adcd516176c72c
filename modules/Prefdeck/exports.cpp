// Prefdeck.so: the preferences dialog. The player calls it with its main window's rectangle,
// the dialog's size, its settings record and its language holder; the dialog opens centred on
// the main window, modal, and answers 1 when it ended with OK (the record then holds the
// changes), 0 otherwise. Main window's thread only, with the player's Qt application running.
//
//   int Prefdeck(int left, int top, int right, int bottom, int width, int height,
//                Settings* settings, LanguageHolder const* language_holder)

#include "modules/Prefdeck/preferences_dialog.h"

#include <QApplication>
#include <QScreen>

extern "C" __attribute__((visibility("default"))) int Prefdeck(
    int left, int top, int right, int bottom, int width, int height, void* settings, void const* language_holder)
{
    if (!settings || !QApplication::instance())
        return 0;
    velmora::prefdeck::PreferencesDialog dialog(*static_cast<velmora::settings::Settings*>(settings),
        static_cast<velmora::binding::LanguageHolder const*>(language_holder));
    QSize const size = QSize(std::max(width, 0), std::max(height, 0)).expandedTo(dialog.sizeHint());
    dialog.resize(size);
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(QRect(QPoint(left, top), QPoint(right, bottom)).center());
    if (auto const* screen = QApplication::screenAt(placed.center()); screen) {
        QRect const room = screen->availableGeometry();
        placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - size.width())));
        placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - size.height())));
    }
    dialog.move(placed.topLeft());
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
