#pragma once
// Keys of the main window. On the first key press the keyboard module (Keytap.so) is loaded and
// given the shortcut table; from then on every key press goes to it (OnKeyDown with 1 for keys
// pressed with Alt), and it posts the matching command back to the window. Without the module no
// shortcut works; the player goes on.
//
// A shortcut is a key, a first flag (Shift held), a second flag (Ctrl held) and a command.
// The table holds the shortcuts the player has always had, then the keys users expect of a
// music player (docs/player.md lists them all).

#include "platform/core/window.h"
#include "player/binding/companion_bindings.h"
#include "player/binding/module_binding.h"

#include <span>

namespace velmora::hotkeys {

struct Shortcut {
    unsigned virtual_key;
    int shift; // first flag
    int control; // second flag
    unsigned command;
};

std::span<Shortcut const> shortcut_table();

class MainWindowKeys {
public:
    explicit MainWindowKeys(platform::WindowHandle window);

    // A key went down in the main window (system_key: pressed with Alt). Alt itself is no
    // shortcut and is not passed on.
    void key_down(unsigned virtual_key, bool system_key);
    bool module_loaded() const { return m_module.get() && m_module.get()->is_loaded(); }

private:
    platform::WindowHandle m_window;
    binding::LazyBinding<binding::KeyboardBinding> m_module;
};

} // namespace velmora::hotkeys
