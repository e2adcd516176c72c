#pragma once
// The command a click on a named control of the main or the mini window issues: the same
// numbers the menus, the hot keys and the tray send (common/messages.h). Both windows know
// the transport buttons, the panel buttons and the indicators; the main window's MINI button
// switches to the mini window, and the mini window's FULL button back.

#include "common/messages.h"

#include <optional>
#include <string_view>

namespace velmora::skin {

enum class CommandWindow { Main, Mini };

// None for a control without a command (backgrounds, displays, the other window's mode
// button). REPEAT issues the repeat command of the mode after `repeat_mode` (0 -> 1 -> 2 -> 0).
std::optional<unsigned> control_command(std::string_view name, messages::RepeatMode repeat_mode, CommandWindow);

} // namespace velmora::skin
