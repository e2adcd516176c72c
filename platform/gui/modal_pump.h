#pragma once
// Keeps the system layer's messages flowing while a Qt dialog or menu runs its own event
// loop: posted messages, timers and sends from other threads are dispatched as they are in
// the player's loop. Put one on the stack around any exec() on the GUI thread.
//
// A Quit that arrives meanwhile is kept and posted again when the pump ends, so the player's
// loop still sees it.

#include <QTimer>

namespace velmora::platform {

class ModalPump {
public:
    ModalPump();
    ~ModalPump();
    ModalPump(ModalPump const&) = delete;
    ModalPump& operator=(ModalPump const&) = delete;

private:
    void pump();

    QTimer m_timer;
    bool m_quit_seen { false };
    int m_quit_code { 0 };
};

} // namespace velmora::platform
