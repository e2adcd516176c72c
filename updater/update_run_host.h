#pragma once
// What the update run needs from the window that shows it (the progress dialog, or the
// headless loop without a desktop): a queue of messages, one-shot timers and a way to end.
// Messages and timers are delivered on the host's thread, to UpdateRun::handle_message and
// UpdateRun::handle_timer.

#include <chrono>
#include <cstdint>

namespace velmora::updater {

enum class RunEnding {
    Finished, // every ending the dialog closes with OK: updated, restored or untouched
    Aborted, // a downloaded file could not be removed after a failed download
};

class UpdateRunHost {
public:
    virtual ~UpdateRunHost() = default;
    // Callable from any thread.
    virtual void post_message(unsigned message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) = 0;
    // Host thread only. Fires once.
    virtual void set_timer(unsigned id, std::chrono::milliseconds delay) = 0;
    // Host thread only. Ends the run: the dialog closes.
    virtual void close(RunEnding) = 0;
};

} // namespace velmora::updater
