/*
 * Maps Qt keys to the virtual-key codes that key messages carry, remembers the modifiers of the
 * key being passed on, and tells whether a text field has the focus. The keypad is checked first,
 * so its digits and operators get the numpad codes. Every other key goes through the main
 * keyboard's ranges and table, and an unmapped key gives 0.
 */
#include "platform/gui/input.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <optional>

namespace velmora::platform {

unsigned virtual_key(int key, bool keypad)
{
    // Keypad keys outside this list, such as a keypad Enter, fall through to the main-keyboard
    // mapping.
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return VkNumpad0 + static_cast<unsigned>(key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk:
            return VkMultiply;
        case Qt::Key_Plus:
            return VkAdd;
        case Qt::Key_Minus:
            return VkSubtract;
        case Qt::Key_Period:
            return VkDecimal;
        case Qt::Key_Slash:
            return VkDivide;
        default:
            break;
        }
    }
    // Qt's codes for A-Z, 0-9 and F1-F24 are consecutive, as are the virtual keys, so an offset
    // maps them: Qt::Key_F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return VkA + static_cast<unsigned>(key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return Vk0 + static_cast<unsigned>(key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VkF1 + static_cast<unsigned>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VkBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VkReturn;
    case Qt::Key_Shift:
        return VkShift;
    case Qt::Key_Control:
        return VkControl;
    case Qt::Key_Alt:
        return VkMenu;
    case Qt::Key_Pause:
        return VkPause;
    case Qt::Key_CapsLock:
        return VkCapital;
    case Qt::Key_Escape:
        return VkEscape;
    case Qt::Key_Space:
        return VkSpace;
    case Qt::Key_PageUp:
        return VkPrior;
    case Qt::Key_PageDown:
        return VkNext;
    case Qt::Key_End:
        return VkEnd;
    case Qt::Key_Home:
        return VkHome;
    case Qt::Key_Left:
        return VkLeft;
    case Qt::Key_Up:
        return VkUp;
    case Qt::Key_Right:
        return VkRight;
    case Qt::Key_Down:
        return VkDown;
    case Qt::Key_Insert:
        return VkInsert;
    case Qt::Key_Delete:
        return VkDelete;
    case Qt::Key_VolumeMute:
        return VkVolumeMute;
    case Qt::Key_VolumeDown:
        return VkVolumeDown;
    case Qt::Key_VolumeUp:
        return VkVolumeUp;
    case Qt::Key_MediaNext:
        return VkMediaNextTrack;
    case Qt::Key_MediaPrevious:
        return VkMediaPreviousTrack;
    case Qt::Key_MediaStop:
        return VkMediaStop;
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaTogglePlayPause:
        return VkMediaPlayPause;
    // Shifted characters map to the key that types them on a US layout: ':' and ';' both give
    // 0xBA, and '+' shares 0xBB with '='.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return VkOemSemicolon;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return VkOemPlus;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return VkOemComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return VkOemMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return VkOemPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return VkOemSlash;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return VkOemTilde;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return VkOemOpenBracket;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return VkOemBackslash;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return VkOemCloseBracket;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return VkOemQuote;
    default:
        return 0;
    }
}

unsigned virtual_key(QKeyEvent const& event)
{
    // The keypad modifier on the event is what selects the numpad codes.
    return virtual_key(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
}

namespace {

// Empty until the first noted key. After that, held_modifiers always answers from it and no longer
// asks Qt.
std::optional<HeldModifiers> noted_modifiers;

HeldModifiers from_qt(Qt::KeyboardModifiers modifiers)
{
    // Qt's Meta modifier is reported as super.
    return { modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
        modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::MetaModifier) };
}

} // namespace

HeldModifiers held_modifiers()
{
    return noted_modifiers.value_or(from_qt(QGuiApplication::keyboardModifiers()));
}

void note_held_modifiers(QKeyEvent const& event)
{
    // Each noted event replaces the last, so held_modifiers reflects the most recent key passed
    // on.
    noted_modifiers = from_qt(event.modifiers());
}

bool text_input_has_focus()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    // A combo box counts only when it is editable, and the text edits only when they are writable.
    // Line edits and spin boxes count whatever their state.
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        return combo->isEditable();
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return !plain->isReadOnly();
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus);
}

} // namespace velmora::platform
