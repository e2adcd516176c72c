#pragma once
// The hook a GUI back end (platform/gui, over Qt) installs into the system layer. The core
// owns windows, queues and timers; the back end gives top-level windows a native face and lets
// the loop of the GUI thread wait on native events as well as on its queue.
//
// A NOTE ON THREADS
// - The back end is installed by one thread, the GUI thread, before it creates any top-level
//   window, and uninstalled by the same thread (install_backend(nullptr)) before it is destroyed.
// - Only top-level windows owned by the GUI thread reach the back end; top-level windows of any
//   other thread stay plain message windows.
// - Every window notification is made on the GUI thread. The layer carries calls made on other
//   threads (destroy_window, set_window_visible, set_window_caption) to the owner thread first.
//   While a notification runs, the handle is valid and window_caption() and friends may be read.
// - process_events() is called only on the GUI thread, from get_message and peek_message, with
//   no lock of the layer held: it may dispatch native events by sending messages to windows
//   (send_message on the GUI thread calls the handler directly), and handlers may run nested
//   message loops.
// - wake() may be called from any thread at any time, also before process_events() starts
//   waiting: a wake-up is sticky, the next (or current) wait returns at once. It is called
//   with a lock of the layer held, so it must only signal and never call back into the layer.

#include "platform/core/window.h"

#include <chrono>
#include <optional>

namespace velmora::platform {

class Backend {
public:
    virtual ~Backend() = default;

    // A top-level window was made; called before the window's handler receives Create.
    virtual void window_created(WindowHandle) = 0;
    // The window's handler has handled Destroy; the handle dies when this returns.
    virtual void window_destroyed(WindowHandle) = 0;
    // set_window_visible changed the window's visibility flag.
    virtual void window_visibility_changed(WindowHandle, bool visible) = 0;
    // set_window_caption gave the window a new caption (read it with window_caption()).
    virtual void window_caption_changed(WindowHandle) = 0;

    // Runs the native events that are pending. With a timeout above zero (or none: no limit)
    // it first waits until a native event arrives, wake() is called or the timeout passes;
    // with a zero timeout it never waits. Returning early is always allowed.
    virtual void process_events(std::optional<std::chrono::milliseconds> timeout) = 0;
    // Makes a current or the next process_events() return without waiting. Any thread.
    virtual void wake() = 0;
};

// Installs the back end for the calling thread, which becomes the GUI thread; null uninstalls.
// The layer does not own the back end.
void install_backend(Backend*);
// The installed back end, or null.
Backend* installed_backend();

} // namespace velmora::platform
