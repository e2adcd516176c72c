#pragma once
// A button that records a hot key: pressed, it waits for the next key with its modifiers and
// shows it ("Ctrl+Alt+N"). Escape gives up, Backspace or Delete clears the key. A key the
// desktop has no symbol for is not taken. The key is kept as the stored values: modifier flags
// and virtual key.

#include <QPushButton>

namespace velmora::prefdeck {

class KeyRecorder final : public QPushButton {
public:
    explicit KeyRecorder(QWidget* parent);

    void set_key(unsigned modifiers, unsigned virtual_key);
    unsigned modifiers() const { return m_modifiers; }
    unsigned virtual_key() const { return m_virtual_key; }
    bool recording() const { return m_recording; }

protected:
    void keyPressEvent(QKeyEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void show_key();

    unsigned m_modifiers { 0 };
    unsigned m_virtual_key { 0 };
    bool m_recording { false };
};

} // namespace velmora::prefdeck
