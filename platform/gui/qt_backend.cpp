#include "platform/gui/qt_backend.h"

#include "platform/gui/code_page_text.h"
#include "platform/gui/native_window.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QWindow>

namespace velmora::platform {
namespace {

QtBackend* g_current = nullptr;

QString caption_of(WindowHandle window)
{
    return to_qstring(window_caption(window));
}

} // namespace

QtBackend::QtBackend()
    : m_dispatcher(QAbstractEventDispatcher::instance(QThread::currentThread()))
{
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer); // a coarse timer could wake the loop late for a timer of the layer
    g_current = this;
}

QtBackend::~QtBackend()
{
    for (auto& [handle, window] : m_windows) {
        window->detach();
        delete window;
    }
    m_windows.clear();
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
    if (m_event_depth == 0)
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

void QtBackend::process_events(std::optional<std::chrono::milliseconds> timeout)
{
    bool may_wait = !timeout || timeout->count() > 0;
    if (m_woken.exchange(false))
        may_wait = false;
    if (may_wait && timeout)
        m_deadline.start(static_cast<int>(std::min<std::chrono::milliseconds::rep>(timeout->count(), INT32_MAX)));
    QCoreApplication::processEvents(
        may_wait ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
    m_deadline.stop();
    if (m_event_depth == 0)
        delete_retired();
}

void QtBackend::wake()
{
    m_woken = true;
    if (m_dispatcher)
        m_dispatcher->wakeUp();
}

void QtBackend::delete_retired()
{
    auto retired = std::move(m_retired);
    m_retired.clear();
    for (auto* window : retired)
        delete window;
}

} // namespace velmora::platform
