/*
 * Keeps the shortcuts in one flat vector searched in order: add overwrites the command of an entry
 * with the same window, key, Shift and Ctrl, or appends one; match returns the first entry equal
 * on all four; forget drops every entry of a window.
 */
#include "modules/Keytap/shortcut_table.h"

#include <algorithm>

namespace velmora::keytap {

void ShortcutTable::add(platform::WindowHandle window, unsigned virtual_key, bool shift, bool control, unsigned command)
{
    for (auto& entry : m_entries)
        if (entry.window == window && entry.virtual_key == virtual_key && entry.shift == shift
            && entry.control == control) {
            entry.command = command;
            return;
        }
    m_entries.push_back({ window, virtual_key, shift, control, command });
}

std::optional<unsigned> ShortcutTable::match(
    platform::WindowHandle window, unsigned virtual_key, HeldModifiers held) const
{
    // Entries store no Alt flag, so any key pressed with Alt never matches.
    if (held.alt)
        return std::nullopt;
    for (auto const& entry : m_entries)
        if (entry.window == window && entry.virtual_key == virtual_key && entry.shift == held.shift
            && entry.control == held.control)
            return entry.command;
    return std::nullopt;
}

void ShortcutTable::forget(platform::WindowHandle window)
{
    std::erase_if(m_entries, [&](Entry const& entry) { return entry.window == window; });
}

} // namespace velmora::keytap
