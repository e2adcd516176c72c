/*
 * Turns the next key pressed after a click into stored modifier flags and a virtual key. Clicking
 * sets m_recording. keyPressEvent then either finishes through set_key, which clears the flag and
 * redraws, or leaves the flag set. Losing focus also ends recording and shows the key held before.
 */
#include "modules/Prefdeck/key_recorder.h"

#include "platform/gui/input.h"
#include "platform/gui/key_symbols.h"

#include <QKeyEvent>

namespace velmora::prefdeck {

KeyRecorder::KeyRecorder(QWidget* parent)
    : QPushButton(parent)
{
    // Strong focus lets the button take focus both by tab and by click, which recording needs.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, [this] {
        m_recording = true;
        setText("Press a key...");
    });
    show_key();
}

void KeyRecorder::set_key(unsigned modifiers, unsigned virtual_key)
{
    m_modifiers = modifiers;
    m_virtual_key = virtual_key;
    m_recording = false;
    show_key();
}

void KeyRecorder::show_key()
{
    // Virtual key 0 means no key; a key without a name shows as its number.
    if (m_virtual_key == 0) {
        setText("None");
        return;
    }
    auto const text = platform::key_text(m_modifiers, m_virtual_key);
    setText(text.empty() ? QString("Key %1").arg(m_virtual_key) : QString::fromStdString(text));
}

void KeyRecorder::keyPressEvent(QKeyEvent* event)
{
    if (!m_recording) {
        // Outside recording, keys act as they do on any button.
        QPushButton::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_AltGr:
        return; // the key itself is still to come
    case Qt::Key_Escape:
        m_recording = false;
        // Escape keeps the previous key.
        show_key();
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (event->modifiers() == Qt::NoModifier) {
            set_key(0, 0);
            return;
        }
        // With a modifier held, Backspace or Delete is recorded like any other key.
        break;
    default:
        break;
    }
    unsigned const key = platform::virtual_key(*event);
    if (!platform::key_symbol(key)) {
        setText("That key cannot be a hot key");
        // Recording goes on, so the user can try another key.
        return;
    }
    unsigned modifiers = 0;
    auto const held = event->modifiers();
    if (held.testFlag(Qt::ControlModifier))
        modifiers |= platform::ModControl;
    if (held.testFlag(Qt::AltModifier))
        modifiers |= platform::ModAlt;
    if (held.testFlag(Qt::ShiftModifier))
        modifiers |= platform::ModShift;
    if (held.testFlag(Qt::MetaModifier))
        modifiers |= platform::ModWin;
    set_key(modifiers, key);
}

void KeyRecorder::focusOutEvent(QFocusEvent* event)
{
    if (m_recording) {
        m_recording = false;
        show_key();
    }
    QPushButton::focusOutEvent(event);
}

} // namespace velmora::prefdeck
