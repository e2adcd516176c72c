#pragma once
// Registering the thirteen hot-key slots with the desktop. For each slot in order its
// identifier is released, then registered again when the slot is enabled; a slot the desktop
// refuses goes to the set's failure list by its label identifier, and the other slots are still
// registered. A slot with virtual key 0 is refused without asking the desktop: on X11 key code
// 0 means any key, and grabbing it would take every key of the desktop.
//
// Runs on the main window's thread, at start-up when the global switch is on and again when
// the preferences change the keys.

#include "platform/core/window.h"
#include "player/settings/hot_key_set.h"

#include <expected>
#include <string>

namespace velmora::hotkeys {

// The desktop's hot-key service, so that the registration can be tested without one.
class HotKeyDesktop {
public:
    virtual ~HotKeyDesktop() = default;
    virtual std::expected<void, std::string> register_key(
        platform::WindowHandle, int identifier, unsigned modifiers, unsigned virtual_key)
        = 0;
    virtual void unregister_key(platform::WindowHandle, int identifier) = 0;
};

// The real one: platform/gui/global_hot_keys.h.
class DesktopHotKeys final : public HotKeyDesktop {
public:
    std::expected<void, std::string> register_key(
        platform::WindowHandle, int identifier, unsigned modifiers, unsigned virtual_key) override;
    void unregister_key(platform::WindowHandle, int identifier) override;
};

// Clears the failure list, registers every enabled slot, and answers how many failed. Each
// failure is traced with its reason.
int register_hot_keys(settings::HotKeySet&, HotKeyDesktop&);
// Releases every slot's identifier (the global switch went off, or the player ends).
void unregister_hot_keys(settings::HotKeySet const&, HotKeyDesktop&);

} // namespace velmora::hotkeys
