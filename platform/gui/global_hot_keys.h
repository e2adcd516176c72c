#pragma once
// Desktop-wide hot keys, as desktop programs register them: a window registers an identifier
// with modifier flags and a virtual key (platform/gui/key_symbols.h), and each press, whichever
// window has the focus, posts it messages::HotKey with the identifier in wParam and the
// modifiers | virtual key << 16 in lParam. Registering an identifier the window already holds
// replaces it.
//
// How the desktop is asked: on X11, key grabs on the root window (x11_key_grabs.h); on a
// Wayland session, the desktop portal's GlobalShortcuts (portal_shortcuts.h) when it offers
// them, else X11 grabs, which there see only the keys pressed while an X window has the focus.
// Without a desktop (offscreen) nothing can be registered. VELMORA_HOT_KEYS set to "x11",
// "portal" or "none" picks one. The choice and every refusal are traced.
//
// GUI thread only, after the GUI session exists.

#include "platform/core/window.h"

#include <expected>
#include <string>

namespace velmora::platform {

std::expected<void, std::string> register_hot_key(
    WindowHandle, int identifier, unsigned modifiers, unsigned virtual_key);
// False when the window held no such identifier.
bool unregister_hot_key(WindowHandle, int identifier);
// Drops every registration and the connection to the desktop (the GUI session ends).
void release_hot_keys();

} // namespace velmora::platform
