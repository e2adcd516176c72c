#pragma once
// Windows of the system layer: process-wide handles naming a window object (class name,
// caption, owner, visibility, a message handler). Every module of the process shares them
// because the layer is one shared library, libvelmora_platform.so.
//
// Threads: a window belongs to the thread that created it. post_message may be called from
// any thread; send_message from the owner thread calls the handler directly, from any other
// thread it queues the call to the owner and blocks until the owner has handled it (the owner
// may itself send back to the sender's windows meanwhile without deadlock).

#include "common/messages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform {

using WindowHandle = std::uintptr_t; // 0 is "no window"
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

using MessageHandler = std::function<LResult(WindowHandle, unsigned message, WParam, LParam)>;

struct WindowSpec {
    std::string class_name;
    std::string caption;
    WindowHandle owner { 0 };
    MessageHandler handler;
    bool top_level { false }; // a native window under the GUI back end; plain message windows otherwise
};

// Creates the window on the calling thread and sends it Create. Returns 0 only when the owner
// is not a window or the handler answers Create with -1 (the window is then destroyed again).
WindowHandle create_window(WindowSpec);
// Destroys the windows it owns (the most recent first), sends Destroy, then forgets the handle:
// later messages to it are dropped and answer 0, its timers are killed. False for a handle that
// is not a window. Called on another thread, it runs on the owner thread (as do
// set_window_caption and set_window_visible). When a thread ends, its windows are forgotten
// without Destroy: handles die, nothing more is called.
bool destroy_window(WindowHandle);
bool is_window(WindowHandle);
// The live windows of the calling thread, in creation order.
std::vector<WindowHandle> windows_of_this_thread();

// The first live window (in creation order) whose class and caption match; a null or empty
// argument matches any. Comparison is exact, as class names and captions are protocol texts.
WindowHandle find_window(char const* class_name, char const* caption);

std::string window_class(WindowHandle);
std::string window_caption(WindowHandle);
bool set_window_caption(WindowHandle, std::string_view);
WindowHandle window_owner(WindowHandle);
bool is_window_visible(WindowHandle);
// Sends ShowWindow (wParam 1 shown, 0 hidden) when the flag changes and tells the GUI back end
// for top-level windows. False for a handle that is not a window.
bool set_window_visible(WindowHandle, bool visible);

// False when the handle is not a window or its thread has ended. Window 0 posts to the calling
// thread's own queue (get_message returns the message; dispatching it does nothing).
bool post_message(WindowHandle, unsigned message, WParam = 0, LParam = 0);
// The handler's answer; 0 for a handle that is not a window, also when the owner thread ends
// before it handles the call.
LResult send_message(WindowHandle, unsigned message, WParam = 0, LParam = 0);

// Per-window timers, keyed by (window, id). Setting an existing id restarts it with the new
// period; period 0 fires on the next loop turn. A timer repeats until killed (kill it in its
// handler for a one-shot); an unkilled period-0 timer repeats every millisecond. Timers falling
// due at once fire in the order they were set. kill_timer is idempotent: true when it killed one.
bool set_timer(WindowHandle, std::uintptr_t id, unsigned period_ms);
bool kill_timer(WindowHandle, std::uintptr_t id);

// A timer of the table in common/messages.h, with the period the table gives it.
inline bool set_timer(WindowHandle window, messages::TimerId timer)
{
    return set_timer(window, timer, messages::timer_period_ms(timer));
}

} // namespace velmora::platform
