#pragma once
// The Qt back end of the system layer. One per GUI thread: it gives top-level windows a
// NativeWindow, and lets the thread's message loop wait on Qt's events as well as on its own
// queue. Other threads wake it through Qt's event dispatcher, which keeps a wake-up until the
// next wait.
//
// Native windows are deleted only outside their own event handlers: a window destroyed while
// handling its own click is hidden and detached at once and deleted when the loop is back at
// the top.

#include "platform/core/backend.h"

#include <QTimer>
#include <atomic>
#include <unordered_map>
#include <vector>

class QAbstractEventDispatcher;

namespace velmora::platform {

class NativeWindow;

class QtBackend final : public Backend {
public:
    QtBackend();
    ~QtBackend() override;

    // The back end installed on the calling thread's process, or null.
    static QtBackend* current();

    NativeWindow* native_window(WindowHandle) const;

    void window_created(WindowHandle) override;
    void window_destroyed(WindowHandle) override;
    void window_visibility_changed(WindowHandle, bool visible) override;
    void window_caption_changed(WindowHandle) override;
    void process_events(std::optional<std::chrono::milliseconds> timeout) override;
    void wake() override;

    // Marks a native event handler running, so that windows are not deleted under it.
    class EventScope {
    public:
        explicit EventScope(QtBackend& backend)
            : m_backend(backend)
        {
            ++m_backend.m_event_depth;
        }
        ~EventScope() { --m_backend.m_event_depth; }
        EventScope(EventScope const&) = delete;
        EventScope& operator=(EventScope const&) = delete;

    private:
        QtBackend& m_backend;
    };

private:
    void delete_retired();

    std::unordered_map<WindowHandle, NativeWindow*> m_windows;
    std::vector<NativeWindow*> m_retired;
    int m_event_depth { 0 };
    std::atomic<bool> m_woken { false };
    QAbstractEventDispatcher* m_dispatcher { nullptr };
    QTimer m_deadline;
};

} // namespace velmora::platform
