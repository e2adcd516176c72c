/*
 * Loads plug-in panel modules, calls each one's Initialize, and keeps the module together with the
 * window it made. Later calls find a panel by comparing window captions in load order, then
 * message it. A module stays loaded only while its window exists: a failed Initialize leaves the
 * module in a local that is dropped, and unload_all destroys each window before unloading its
 * module.
 */
#include "player/binding/panel_list.h"

#include "common/trace.h"
#include "player/binding/module_binding.h"

#include <algorithm>

namespace velmora::binding {

PanelList::~PanelList()
{
    unload_all();
}

platform::WindowHandle PanelList::load(
    std::string_view system_name, PanelHostBlock* host, int left, void const* language_holder, int top)
{
    auto const path = ModuleBinding::module_path(system_name);
    auto module = platform::Module::load(path);
    if (!module) {
        common::trace("Fail to Loading - %s (%s)\r\n", path.filename().c_str(), module.error().c_str());
        return 0;
    }
    auto* initialize = module->function<PanelInitializeFunction>("Initialize");
    if (!initialize) {
        common::trace("%s has no export Initialize: panel skipped\r\n", path.filename().c_str());
        return 0;
    }
    // The thread's windows are listed before Initialize, so that any window the module made can be
    // told apart afterwards, even when it answers no usable handle.
    auto const windows_before = platform::windows_of_this_thread();
    auto const window = initialize(host, left, language_holder, top);
    if (!platform::is_window(window)) {
        // Nothing may keep running in a module about to be unloaded: windows it made all the
        // same go first (with their timers), the most recent first.
        common::trace("%s made no panel window: panel skipped\r\n", path.filename().c_str());
        auto const windows_after = platform::windows_of_this_thread();
        // With windows {A, B} before and {A, B, C, D} after, D and then C are destroyed, while A
        // and B stay.
        for (auto made = windows_after.rbegin(); made != windows_after.rend(); ++made)
            if (std::ranges::find(windows_before, *made) == windows_before.end())
                platform::destroy_window(*made);
        return 0;
    }
    // The module moves into the list here, so from now on only unload_all unloads it.
    m_panels.push_back({ std::move(*module), window });
    return window;
}

platform::WindowHandle PanelList::find(std::string_view caption) const
{
    // Captions are read from the windows on each call, so a panel that renames its window is found
    // under the new caption; when two captions match, the panel loaded earlier wins.
    for (auto const& panel : m_panels)
        if (platform::window_caption(panel.window) == caption)
            return panel.window;
    return 0;
}

platform::LResult PanelList::send(
    std::string_view caption, unsigned message, platform::WParam wparam, platform::LParam lparam) const
{
    auto const window = find(caption);
    return window ? platform::send_message(window, message, wparam, lparam) : 0;
}

void PanelList::send_to_each(unsigned message, platform::WParam wparam, platform::LParam lparam) const
{
    for (auto const& panel : windows())
        platform::send_message(panel, message, wparam, lparam);
}

std::vector<platform::WindowHandle> PanelList::windows() const
{
    std::vector<platform::WindowHandle> windows;
    for (auto const& panel : m_panels)
        windows.push_back(panel.window);
    return windows;
}

void PanelList::unload_all()
{
    // The window goes first: once the module is unloaded, its handler must be unreachable.
    for (auto& panel : m_panels) {
        platform::destroy_window(panel.window);
        panel.module.unload();
    }
    m_panels.clear();
}

} // namespace velmora::binding
