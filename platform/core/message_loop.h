#pragma once
// The per-thread message loop: get blocks on the thread's queue, its due timers and the GUI
// back end's wake hook; dispatch calls the window's handler.

#include "platform/core/window.h"

#include <functional>

namespace velmora::platform {

struct Message {
    WindowHandle window { 0 };
    unsigned message { 0 };
    WParam wparam { 0 };
    LParam lparam { 0 };
};

// Waits for the next message of the calling thread (posted messages in order, then the
// earliest due timer as a Timer message with its id in wParam). Calls other threads send to
// the thread's windows are handled first and while waiting; the GUI back end's events run
// while waiting too. Messages of windows destroyed meanwhile are dropped. False when a posted
// Quit arrives (the message holds it, wParam the exit code); what was posted after stays.
bool get_message(Message&);
// The same without waiting: false when nothing is pending (true for a Quit too).
bool peek_message(Message&);
// Sends the message to its window (nothing for window 0) and answers the handler's result.
LResult dispatch_message(Message const&);
// Posts Quit to the calling thread's queue; its get_message then returns false.
void post_quit_message(int exit_code);

// A hook that may consume a message before dispatch (the shortcut table of the main window).
using TranslateHook = std::function<bool(Message const&)>;

// get/translate/dispatch until Quit; returns the exit code.
int run_message_loop(TranslateHook const& translate = {});

} // namespace velmora::platform
