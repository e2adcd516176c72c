/*
 * Keeps every window in one registry that maps handles to shared records, each bound to the queue
 * of the thread that created it. Changing operations go through on_owner_thread, which runs them
 * directly on the owner or carries them there as a ThreadQueue call action and waits. deliver
 * looks a record up and calls its handler. It works with the thread queue in both directions: the
 * queue uses deliver for plain messages and calls forget_windows_of when its thread ends. Caption
 * and visibility are read and written under the registry mutex.
 */
#include "platform/core/window.h"

#include "common/messages.h"
#include "platform/core/backend.h"
#include "platform/core/thread_queue.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace velmora::platform {

namespace {

using detail::ThreadQueue;

// Shared between the registry and callers that looked it up, so a running handler or operation can
// still use the record after its handle is erased.
struct WindowRecord {
    WindowHandle handle { 0 };
    std::string class_name;
    std::string caption; // guarded by the registry's mutex
    WindowHandle owner { 0 };
    MessageHandler handler;
    // Keeps the owner thread's queue alive; changing operations run on that thread.
    std::shared_ptr<ThreadQueue> thread;
    bool native { false }; // a top-level window shown by the GUI back end
    bool visible { false }; // guarded by the registry's mutex
    // A second destroy_window on the same record, for example from a handler during Destroy,
    // returns false instead of running again.
    bool destroying { false }; // the owner thread only
};

// Handles count up from here and are never reused, so a stale handle can never reach a
// window made later. Small numbers stay free to catch an id passed where a handle belongs.
constexpr WindowHandle first_handle = 0x10000;

struct Registry {
    std::mutex mutex;
    std::map<WindowHandle, std::shared_ptr<WindowRecord>> windows; // ordered by creation
    WindowHandle next_handle { first_handle };
};

Registry& registry()
{
    // Never destroyed: threads end, and forget their windows, while the process exits.
    static auto* instance = new Registry;
    return *instance;
}

// Copies the shared pointer out under the lock, so the caller can use the record after the lock is
// released.
std::shared_ptr<WindowRecord> find_record(WindowHandle window)
{
    auto& windows = registry();
    std::lock_guard lock(windows.mutex);
    auto found = windows.windows.find(window);
    return found == windows.windows.end() ? nullptr : found->second;
}

// Runs an operation on the window's owner thread, carrying it there when called elsewhere.
template<typename Operation> bool on_owner_thread(WindowRecord const& record, Operation operation)
{
    // On another thread the operation travels as a call action: true becomes 1 and false 0. A call
    // to an ended thread answers 0, which reports false.
    if (record.thread->is_current())
        return operation();
    return record.thread->call({}, [operation] { return LResult(operation()); }) != 0;
}

Backend* backend_of(WindowRecord const& record)
{
    // Only native windows are reported to the back end.
    return record.native ? record.thread->backend() : nullptr;
}

bool matches(std::string const& value, char const* wanted)
{
    return wanted == nullptr || *wanted == '\0' || value == wanted;
}

} // namespace

namespace detail {

LResult deliver(WindowHandle window, unsigned message, WParam wparam, LParam lparam)
{
    auto record = find_record(window);
    if (!record || !record->handler)
        return 0;
    // The record keeps the handler alive even when it destroys its own window.
    return record->handler(window, message, wparam, lparam);
}

void forget_windows_of(ThreadQueue const* thread)
{
    std::vector<std::shared_ptr<WindowRecord>> forgotten; // destroyed outside the lock
    auto& windows = registry();
    std::lock_guard lock(windows.mutex);
    // forgotten is declared before the lock, so the lock is released first and the records are
    // destroyed after it. Their handlers are destroyed without the registry mutex held, and no
    // Destroy is delivered.
    std::erase_if(windows.windows, [&](auto const& entry) {
        if (entry.second->thread.get() != thread)
            return false;
        forgotten.push_back(entry.second);
        return true;
    });
}

std::shared_ptr<ThreadQueue> owner_queue(WindowHandle window)
{
    auto record = find_record(window);
    return record ? record->thread : nullptr;
}

} // namespace detail

WindowHandle create_window(WindowSpec description)
{
    // Owner 0 means none; any other owner must be a live window.
    if (description.owner != 0 && !is_window(description.owner))
        return 0;
    auto record = std::make_shared<WindowRecord>();
    record->class_name = std::move(description.class_name);
    record->caption = std::move(description.caption);
    record->owner = description.owner;
    record->handler = std::move(description.handler);
    record->thread = ThreadQueue::current();
    // Native only when top-level and the creating thread has a back end.
    record->native = description.top_level && record->thread->backend() != nullptr;
    WindowHandle window { 0 };
    {
        auto& windows = registry();
        std::lock_guard lock(windows.mutex);
        // Handles grow by one under the lock, for example 0x10000 and then 0x10001, so map order
        // is creation order.
        window = windows.next_handle++;
        record->handle = window;
        windows.windows.emplace(window, record);
    }
    // The record is registered before the back end hears of it and before Create, so the handler
    // can already use its own handle.
    if (auto* backend = backend_of(*record))
        backend->window_created(window);
    // Answering Create with -1 undoes the creation: Destroy is delivered and 0 is returned.
    if (detail::deliver(window, messages::Create, 0, 0) == -1) {
        destroy_window(window);
        return 0;
    }
    return window;
}

bool destroy_window(WindowHandle window)
{
    auto record = find_record(window);
    if (!record)
        return false;
    return on_owner_thread(*record, [record] {
        if (record->destroying)
            return false;
        record->destroying = true;
        // Owned windows go first, the most recent first.
        std::vector<WindowHandle> owned;
        {
            auto& windows = registry();
            std::lock_guard lock(windows.mutex);
            // Each owned window is inserted at the front, which reverses handle order, so the most
            // recently made one is destroyed first.
            for (auto const& [handle, other] : windows.windows)
                if (other->owner == record->handle)
                    owned.insert(owned.begin(), handle);
        }
        // Done after the lock is released, because each destroy takes the registry mutex again;
        // owned windows of other threads run on their own owners.
        for (auto handle : owned)
            destroy_window(handle);

        // Destroy is delivered while the handle is still registered, so the handler can still
        // query its window.
        detail::deliver(record->handle, messages::Destroy, 0, 0);
        if (auto* backend = backend_of(*record))
            backend->window_destroyed(record->handle);
        {
            auto& windows = registry();
            std::lock_guard lock(windows.mutex);
            windows.windows.erase(record->handle);
        }
        record->thread->kill_timers(record->handle);
        return true;
    });
}

bool is_window(WindowHandle window)
{
    return find_record(window) != nullptr;
}

std::vector<WindowHandle> windows_of_this_thread()
{
    auto const thread = ThreadQueue::current();
    std::vector<WindowHandle> handles;
    auto& windows = registry();
    std::lock_guard lock(windows.mutex);
    for (auto const& [handle, record] : windows.windows)
        if (record->thread == thread)
            handles.push_back(handle);
    return handles;
}

WindowHandle find_window(char const* class_name, char const* caption)
{
    auto& windows = registry();
    std::lock_guard lock(windows.mutex);
    for (auto const& [handle, record] : windows.windows)
        if (matches(record->class_name, class_name) && matches(record->caption, caption))
            return handle;
    return 0;
}

std::string window_class(WindowHandle window)
{
    auto record = find_record(window);
    // class_name is read without the lock: it is written only before the record enters the
    // registry.
    return record ? record->class_name : std::string();
}

std::string window_caption(WindowHandle window)
{
    auto record = find_record(window);
    if (!record)
        return {};
    // caption is guarded by the registry mutex, which is taken again after the lookup.
    std::lock_guard lock(registry().mutex);
    return record->caption;
}

bool set_window_caption(WindowHandle window, std::string_view caption)
{
    auto record = find_record(window);
    if (!record)
        return false;
    return on_owner_thread(*record, [record, caption = std::string(caption)] {
        {
            std::lock_guard lock(registry().mutex);
            record->caption = caption;
        }
        if (auto* backend = backend_of(*record))
            backend->window_caption_changed(record->handle);
        return true;
    });
}

WindowHandle window_owner(WindowHandle window)
{
    auto record = find_record(window);
    return record ? record->owner : 0;
}

bool is_window_visible(WindowHandle window)
{
    auto record = find_record(window);
    if (!record)
        return false;
    std::lock_guard lock(registry().mutex);
    return record->visible;
}

bool set_window_visible(WindowHandle window, bool visible)
{
    auto record = find_record(window);
    if (!record)
        return false;
    return on_owner_thread(*record, [record, visible] {
        {
            std::lock_guard lock(registry().mutex);
            // No change: returns true without ShowWindow or a back-end notice.
            if (record->visible == visible)
                return true;
            record->visible = visible;
        }
        // Delivered after the flag is set and the lock is released, so the handler already reads
        // the new visibility.
        detail::deliver(record->handle, messages::ShowWindow, visible ? 1 : 0, 0);
        if (auto* backend = backend_of(*record))
            backend->window_visibility_changed(record->handle, visible);
        return true;
    });
}

} // namespace velmora::platform
