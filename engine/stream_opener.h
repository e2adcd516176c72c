#pragma once
// A thread that opens one internet stream for the engine, so that PlayUrl returns at once:
// connecting, making the channel and waiting for its buffer all run here. The engine abandons
// an opening by cancelling it (a new PlayUrl, Play, Stop or Release); its blocking calls then
// give up within FFmpeg's polling interval, and whatever it made is freed on its own thread.
//
// An opener that replaces an abandoned one takes it over and joins it before it starts, so the
// caller never waits for the old connection to wind down and two openings never overlap.
//
// Threads: cancel, cancelled and cancel_flag may be called from any thread; wait_for only from
// the work. The destructor cancels and joins: never destroy an opener while holding a lock its
// work takes.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora::engine {

class StreamOpener {
public:
    using Work = std::function<void(StreamOpener const&)>;

    // Starts the work on a new thread, after `previous` (already cancelled) has finished.
    StreamOpener(Work, std::unique_ptr<StreamOpener> previous);
    ~StreamOpener();
    StreamOpener(StreamOpener const&) = delete;
    StreamOpener& operator=(StreamOpener const&) = delete;

    void cancel();
    bool cancelled() const { return m_cancelled.load(); }
    // The flag the connection's blocking calls poll.
    std::atomic<bool> const* cancel_flag() const { return &m_cancelled; }
    // Sleeps for the duration, or less when cancelled meanwhile; false when cancelled.
    bool wait_for(std::chrono::milliseconds) const;

private:
    std::atomic<bool> m_cancelled { false };
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    std::unique_ptr<StreamOpener> m_previous;
    std::thread m_thread;
};

} // namespace velmora::engine
