#pragma once
// The hook a GUI back end (platform/gui, over Qt) installs into the system layer. The core
// owns windows, queues and timers; the back end gives top-level windows a native face and owns
// the loop of the GUI thread: there the native loop is the loop, and it serves the thread's
// messages, its timers and the calls other threads send, also while a nested native loop (a
// dialog's or a menu's) runs.
//
// A NOTE ON THREADS
// - The back end is installed by one thread, the GUI thread, before it creates any top-level
//   window, and uninstalled by the same thread (install_backend(nullptr)) before it is destroyed.
// - Only top-level windows owned by the GUI thread reach the back end; top-level windows of any
//   other thread stay plain message windows.
// - Every window notification is made on the GUI thread. The layer carries calls made on other
//   threads (destroy_window, set_window_visible, set_window_caption) to the owner thread first.
//   While a notification runs, the handle is valid and window_caption() and friends may be read.
// - run_loop() and take_message() are called only on the GUI thread (get_message, peek_message
//   and run_message_loop hand themselves over), with no lock of the layer held; handlers they
//   dispatch to may run nested loops.
// - wake() may be called from any thread at any time: it says that the GUI thread's queue has
//   something new (a post, a call, a changed timer). It is called with a lock of the layer
//   held, so it must only signal and never call back into the layer.

#include "platform/core/message_loop.h"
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

    // run_message_loop on the GUI thread: dispatches the thread's messages as they come
    // (translate sees each one first) until a Quit arrives, and answers its exit code.
    virtual int run_loop(TranslateHook const& translate) = 0;
    // get_message and peek_message on the GUI thread: gives native events a turn, then takes
    // the thread's next message (posted, a due timer, or Quit) into the argument. With `wait`
    // it waits for one, serving native events meanwhile; without, false when none is ready.
    virtual bool take_message(Message&, bool wait) = 0;
    // The GUI thread's queue has something new. Any thread, with the queue's lock held: a back
    // end must not call into backend_support while holding a lock that wake() takes.
    virtual void wake() = 0;
};

// Installs the back end for the calling thread, which becomes the GUI thread; null uninstalls.
// The layer does not own the back end.
void install_backend(Backend*);
// The installed back end, or null.
Backend* installed_backend();

// What a back end's loop needs of the calling thread's queue.
namespace backend_support {

// Runs the calls other threads have sent to the calling thread's windows.
void run_sent_calls();
// Takes the calling thread's next message: posted ones in order, then the earliest due timer.
// Messages of windows destroyed meanwhile are dropped. False when none is ready.
bool take_next_message(Message&);
// How long until the calling thread's next timer falls due (zero when one is due); none
// without timers, or when the manual clock decides when timers fire.
std::optional<std::chrono::milliseconds> time_to_next_timer();

} // namespace backend_support

} // namespace velmora::platform
