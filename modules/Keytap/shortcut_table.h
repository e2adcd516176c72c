#pragma once
// The keyboard module's shortcuts: per window, a key with two flags (Shift held, Ctrl held)
// and the command it sends. A key matches when it is pressed with exactly those two modifiers
// and without Alt; registering a key and flags again for a window replaces its command.

#include "platform/core/window.h"

#include <optional>
#include <vector>

namespace velmora::keytap {

struct HeldModifiers {
    bool shift { false };
    bool control { false };
    bool alt { false };
};

class ShortcutTable {
public:
    void add(platform::WindowHandle, unsigned virtual_key, bool shift, bool control, unsigned command);
    std::optional<unsigned> match(platform::WindowHandle, unsigned virtual_key, HeldModifiers) const;
    // A window that is gone takes its shortcuts with it.
    void forget(platform::WindowHandle);

private:
    struct Entry {
        platform::WindowHandle window;
        unsigned virtual_key;
        bool shift;
        bool control;
        unsigned command;
    };
    std::vector<Entry> m_entries;
};

} // namespace velmora::keytap
