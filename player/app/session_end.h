#pragma once
// The desktop session's end reaches the player as SIGTERM (the session manager ending its
// processes), SIGHUP (its terminal going away) or SIGINT (Ctrl+C). A thread of its own waits
// for them and posts QueryEndSession and EndSession to the main window, which saves the
// settings and positions and ends the player in order, as when the desktop asks.
//
// block_session_signals() must run on the main thread before any other thread starts, so that
// no thread takes these signals in the usual way.

#include "platform/core/window.h"

#include <thread>

namespace velmora::app {

void block_session_signals();

class SessionEndWatcher {
public:
    explicit SessionEndWatcher(platform::WindowHandle main_window);
    ~SessionEndWatcher();
    SessionEndWatcher(SessionEndWatcher const&) = delete;
    SessionEndWatcher& operator=(SessionEndWatcher const&) = delete;

private:
    std::thread m_thread;
};

} // namespace velmora::app
