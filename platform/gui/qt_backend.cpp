/*
 * Maps each system-layer window handle to a NativeWindow it owns, creating, showing, retitling and
 * retiring it as the layer reports changes, and forwards loop calls to its QtEventLoop. Destroyed
 * windows are detached and hidden at once but go to a retired list. delete_retired frees them only
 * when no EventScope is open; when the last scope closes it wakes the loop, whose every turn calls
 * delete_retired.
 */
#include "platform/gui/qt_backend.h"

#include "platform/gui/code_page_text.h"
#include "platform/gui/native_window.h"

#include <QString>
#include <QWindow>

namespace velmora::platform {
namespace {

// Set by the latest constructed back end and cleared only if the one destroyed is still it.
QtBackend* g_current = nullptr;

QString caption_of(WindowHandle window)
{
    return to_qstring(window_caption(window));
}

} // namespace

QtBackend::QtBackend()
    : m_loop([this] { delete_retired(); })
{
    g_current = this;
}

QtBackend::EventScope::EventScope(QtBackend& backend)
    : m_backend(backend)
{
    ++m_backend.m_event_depth;
}

QtBackend::EventScope::~EventScope()
{
    if (--m_backend.m_event_depth == 0 && !m_backend.m_retired.empty())
        m_backend.wake(); // the loop's next turn deletes them
}

QtBackend::~QtBackend()
{
    for (auto& [handle, window] : m_windows) {
        window->detach();
        delete window;
    }
    m_windows.clear();
    // Once the back end itself goes, retired windows are deleted whatever scopes were open.
    m_event_depth = 0;
    delete_retired();
    if (g_current == this)
        g_current = nullptr;
}

QtBackend* QtBackend::current()
{
    return g_current;
}

NativeWindow* QtBackend::native_window(WindowHandle handle) const
{
    auto found = m_windows.find(handle);
    return found == m_windows.end() ? nullptr : found->second;
}

void QtBackend::window_created(WindowHandle handle)
{
    auto* window = new NativeWindow(*this, handle);
    window->setWindowTitle(caption_of(handle));
    if (auto* owner = native_window(window_owner(handle))) {
        // winId makes both widgets create their native windows, so windowHandle is not null and
        // the owner can become the transient parent.
        window->winId();
        owner->winId();
        if (window->windowHandle() && owner->windowHandle())
            window->windowHandle()->setTransientParent(owner->windowHandle());
    }
    m_windows[handle] = window;
}

void QtBackend::window_destroyed(WindowHandle handle)
{
    auto found = m_windows.find(handle);
    if (found == m_windows.end())
        return;
    NativeWindow* window = found->second;
    m_windows.erase(found);
    window->detach();
    window->hide();
    m_retired.push_back(window);
    // Deletes at once when no window's event handler is running.
    delete_retired();
}

void QtBackend::window_visibility_changed(WindowHandle handle, bool visible)
{
    if (auto* window = native_window(handle))
        window->setVisible(visible);
}

void QtBackend::window_caption_changed(WindowHandle handle)
{
    if (auto* window = native_window(handle))
        window->setWindowTitle(caption_of(handle));
}

int QtBackend::run_loop(TranslateHook const& translate)
{
    return m_loop.run(translate);
}

bool QtBackend::take_message(Message& message, bool wait)
{
    return m_loop.take(message, wait);
}

void QtBackend::wake()
{
    m_loop.wake();
}

void QtBackend::delete_retired()
{
    if (m_event_depth > 0)
        return;
    auto retired = std::move(m_retired);
    m_retired.clear();
    for (auto* window : retired)
        delete window;
}

} // namespace velmora::platform
