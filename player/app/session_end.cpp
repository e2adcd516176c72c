/*
 * Turns SIGTERM, SIGHUP and SIGINT into the main window's session-end messages through a thread
 * that takes them with sigwait; SIGUSR2 stops that thread.
 */
#include "player/app/session_end.h"

#include "common/messages.h"
#include "common/trace.h"

#include <csignal>
#include <pthread.h>

namespace velmora::app {

namespace {

// SIGUSR2 only ends the watcher itself.
sigset_t session_signals()
{
    sigset_t set;
    sigemptyset(&set);
    // One set serves both blocking and waiting, so the watcher waits on exactly the signals that
    // are blocked.
    for (int signal : { SIGTERM, SIGHUP, SIGINT, SIGUSR2 })
        sigaddset(&set, signal);
    return set;
}

} // namespace

void block_session_signals()
{
    sigset_t const set = session_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SessionEndWatcher::SessionEndWatcher(platform::WindowHandle main_window)
    : m_thread([main_window] {
        sigset_t const set = session_signals();
        for (;;) {
            int signal = 0;
            // A failing sigwait also ends the thread.
            if (sigwait(&set, &signal) != 0 || signal == SIGUSR2)
                return;
            common::trace("session end (signal %d)\r\n", signal);
            platform::post_message(main_window, messages::QueryEndSession);
            // The query is posted before the end, so the window sees them in that order; the loop
            // then waits again, so each further signal posts the pair again.
            platform::post_message(main_window, messages::EndSession, 1);
        }
    })
{ }

SessionEndWatcher::~SessionEndWatcher()
{
    // The directed SIGUSR2 makes sigwait return in the watcher, so the join can finish.
    pthread_kill(m_thread.native_handle(), SIGUSR2);
    m_thread.join();
}

} // namespace velmora::app
