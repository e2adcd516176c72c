#pragma once
// The GUI of a process: a Qt application and the Qt back end installed on the calling thread,
// which becomes the GUI thread. Create one on the thread that runs the player's message loop,
// before any top-level window; destroy it on the same thread after the last one.
//
// Qt chooses its platform as usual (QT_QPA_PLATFORM: xcb on X11 and through XWayland, which
// keeps shaped windows working on Wayland desktops; offscreen for tests and headless runs).

#include <memory>

class QApplication;

namespace velmora::platform {

class QtBackend;

class GuiSession {
public:
    GuiSession();
    ~GuiSession();
    GuiSession(GuiSession const&) = delete;
    GuiSession& operator=(GuiSession const&) = delete;

private:
    std::unique_ptr<QApplication> m_owned_application; // none when the process already had one
    std::unique_ptr<QtBackend> m_backend;
};

} // namespace velmora::platform
