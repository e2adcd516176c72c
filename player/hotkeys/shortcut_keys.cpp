/*
 * Holds the main window's shortcut table and feeds key presses to a keyboard module created on
 * first use. On the first `key_down` the module is made and given every table entry as a keytap
 * for this window. That key press, and every one after it (except Alt alone), is passed to the
 * module's key-down handler.
 */
#include "player/hotkeys/shortcut_keys.h"

#include "common/messages.h"
#include "platform/gui/input.h"

#include <array>

namespace velmora::hotkeys {

namespace {

using namespace messages;
using namespace platform;

constexpr unsigned letter(char key)
{
    // Letter keys are taken as consecutive from `VkA`, so `letter('L')` is `VkA` + 11. Only
    // capital letters give valid keys.
    return VkA + static_cast<unsigned>(key - 'A');
}

// One key may appear with different flags. L alone adds files, Shift+L adds a folder and Ctrl+L
// adds an address. Space and the media play/pause key share one command.
constexpr std::array table {
    // The player's own.
    Shortcut { letter('L'), 0, 0, CommandAddFiles },
    Shortcut { letter('L'), 1, 0, CommandAddFolder },
    Shortcut { letter('L'), 0, 1, CommandAddAddress },
    Shortcut { letter('O'), 0, 1, CommandOpenList },
    Shortcut { letter('S'), 0, 1, CommandSaveList },
    Shortcut { VkLeft, 0, 0, CommandSeekBack },
    Shortcut { VkRight, 0, 0, CommandSeekForward },
    Shortcut { VkDown, 0, 0, CommandVolumeDown },
    Shortcut { VkUp, 0, 0, CommandVolumeUp },
    // What users expect of a music player.
    Shortcut { VkSpace, 0, 0, CommandPlayPause },
    Shortcut { letter('Q'), 0, 1, CommandExit },
    Shortcut { letter('P'), 0, 1, CommandPreferences },
    Shortcut { letter('M'), 0, 0, CommandMute },
    Shortcut { VkMediaPlayPause, 0, 0, CommandPlayPause },
    Shortcut { VkMediaStop, 0, 0, CommandStop },
    Shortcut { VkMediaNextTrack, 0, 0, CommandNext },
    Shortcut { VkMediaPreviousTrack, 0, 0, CommandPrevious },
};

} // namespace

std::span<Shortcut const> shortcut_table()
{
    return table;
}

MainWindowKeys::MainWindowKeys(platform::WindowHandle window)
    : m_window(window)
{ }

void MainWindowKeys::key_down(unsigned virtual_key, bool system_key)
{
    // The table is handed over only while no module object exists yet, before `ensure` first makes
    // it.
    if (!m_module.get()) {
        auto& module = m_module.ensure();
        for (auto const& shortcut : table)
            module.set_keytap(m_window, static_cast<int>(shortcut.virtual_key), shortcut.shift, shortcut.control, 0,
                static_cast<int>(shortcut.command));
    }
    // This test comes after the setup above, so even an Alt press loads the module and registers
    // the table. The Alt key itself then goes no further.
    if (system_key && virtual_key == VkMenu)
        return;
    // The Alt state is passed as 1 or 0.
    m_module.ensure().on_key_down(m_window, static_cast<int>(virtual_key), system_key ? 1 : 0);
}

} // namespace velmora::hotkeys
