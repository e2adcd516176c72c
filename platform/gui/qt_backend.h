#pragma once
// The Qt back end of the system layer. One per GUI thread: it gives top-level windows a
// NativeWindow, and runs the thread's loop over Qt's (QtEventLoop), so that nested Qt loops
// serve the layer's messages too.
//
// Native windows are deleted only outside their own event handlers: a window destroyed while
// handling its own click is hidden and detached at once and deleted when no native window's
// handler is running any more (the loop's next turn).

#include "platform/core/backend.h"
#include "platform/gui/qt_event_loop.h"

#include <unordered_map>
#include <vector>

namespace velmora::platform {

class NativeWindow;

class QtBackend final : public Backend {
public:
    QtBackend();
    ~QtBackend() override;
    QtBackend(QtBackend const&) = delete;
    QtBackend& operator=(QtBackend const&) = delete;

    // The back end installed on the calling thread's process, or null.
    static QtBackend* current();

    NativeWindow* native_window(WindowHandle) const;

    void window_created(WindowHandle) override;
    void window_destroyed(WindowHandle) override;
    void window_visibility_changed(WindowHandle, bool visible) override;
    void window_caption_changed(WindowHandle) override;
    int run_loop(TranslateHook const&) override;
    bool take_message(Message&, bool wait) override;
    void wake() override;

    // Marks a native window's event handler running, so that windows are not deleted under it.
    class EventScope {
    public:
        explicit EventScope(QtBackend&);
        ~EventScope();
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
    QtEventLoop m_loop;
};

} // namespace velmora::platform
