/*
 * Registers the set's slots through a `HotKeyDesktop`; `DesktopHotKeys` forwards each call to the
 * platform's global hot-key functions. `register_hot_keys` clears the failure list first, then
 * releases each slot. It registers only enabled slots with a nonzero key, and records each refusal
 * by the slot's label identifier.
 */
#include "player/hotkeys/hot_key_registration.h"

#include "common/trace.h"
#include "platform/gui/global_hot_keys.h"

namespace velmora::hotkeys {

std::expected<void, std::string> DesktopHotKeys::register_key(
    platform::WindowHandle window, int identifier, unsigned modifiers, unsigned virtual_key)
{
    return platform::register_hot_key(window, identifier, modifiers, virtual_key);
}

void DesktopHotKeys::unregister_key(platform::WindowHandle window, int identifier)
{
    platform::unregister_hot_key(window, identifier);
}

int register_hot_keys(settings::HotKeySet& set, HotKeyDesktop& desktop)
{
    set.clear_failures();
    int failed = 0;
    for (auto const& slot : set.slots()) {
        // The release happens for disabled slots too. A slot switched off since the last run loses
        // its old key, and an enabled one is registered again with its current key.
        desktop.unregister_key(slot.window, slot.identifier);
        if (!slot.enabled)
            continue;
        // Key 0 is refused here without calling the desktop. It is traced, listed and counted like
        // any desktop refusal.
        auto const registered = slot.virtual_key == 0
            ? std::expected<void, std::string>(std::unexpected("virtual key 0 names no key"))
            : desktop.register_key(slot.window, slot.identifier, static_cast<unsigned>(slot.modifiers),
                static_cast<unsigned>(slot.virtual_key));
        if (registered)
            continue;
        common::trace("hot key %d (mod %d, vk %d) not registered: %s\r\n", slot.identifier, slot.modifiers,
            slot.virtual_key, registered.error().c_str());
        set.add_failure(slot.label_identifier);
        ++failed;
    }
    // Returns 0 when every enabled slot was registered.
    return failed;
}

void unregister_hot_keys(settings::HotKeySet const& set, HotKeyDesktop& desktop)
{
    for (auto const& slot : set.slots())
        desktop.unregister_key(slot.window, slot.identifier);
}

} // namespace velmora::hotkeys
