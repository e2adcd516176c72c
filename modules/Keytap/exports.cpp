// Keytap.so: the keyboard module. The player registers its shortcuts once (SetKeytap) and
// hands it every key pressed in its main window (OnKeyDown); a key that matches posts its
// command to that window as a Command message. Main window's thread only.
//
//   void SetKeytap(WindowHandle window, int virtual_key, int shift, int control, int reserved, int command)
//   void OnKeyDown(WindowHandle window, int virtual_key, int system_key)   // system_key 1: with Alt

#include "common/messages.h"
#include "modules/Keytap/shortcut_table.h"
#include "platform/gui/input.h"

namespace {

velmora::keytap::ShortcutTable& shortcuts()
{
    static velmora::keytap::ShortcutTable table;
    return table;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void SetKeytap(
    velmora::platform::WindowHandle window, int virtual_key, int shift, int control, int, int command)
{
    if (virtual_key <= 0 || command <= 0 || !velmora::platform::is_window(window))
        return;
    shortcuts().add(
        window, static_cast<unsigned>(virtual_key), shift != 0, control != 0, static_cast<unsigned>(command));
}

__attribute__((visibility("default"))) void OnKeyDown(
    velmora::platform::WindowHandle window, int virtual_key, int system_key)
{
    if (!velmora::platform::is_window(window)) {
        shortcuts().forget(window);
        return;
    }
    auto held = velmora::platform::held_modifiers();
    velmora::keytap::HeldModifiers const modifiers { held.shift, held.control, held.alt || system_key != 0 };
    if (auto const command = shortcuts().match(window, static_cast<unsigned>(virtual_key), modifiers))
        velmora::platform::post_message(window, velmora::messages::Command, *command);
}

} // extern "C"
