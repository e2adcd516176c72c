#pragma once
// What a pressed hot key does: the command its slot sends to its window, with two rules of
// their own. The repeat slot (6) advances the repeat mode 0 -> 1 -> 2 -> 0 in the settings
// record and sends its command plus the new mode (5108, 5109, 5110 with the usual command
// 5108). The play slot (1) sends pause/resume (5115) while the engine plays, whatever its
// command. An unknown or disabled slot sends nothing.

#include "common/messages.h"
#include "platform/core/window.h"
#include "player/settings/hot_key_set.h"

#include <optional>

namespace velmora::hotkeys {

inline constexpr int repeat_slot_identifier = settings::hot_key_identifier_base + 6;
inline constexpr int play_slot_identifier = settings::hot_key_identifier_base + 1;

struct HotKeyCommand {
    platform::WindowHandle window;
    unsigned command;
    bool operator==(HotKeyCommand const&) const = default;
};

// `repeat_mode` is the settings record's "repeat"; `play_state` the engine's play state.
std::optional<HotKeyCommand> hot_key_command(
    settings::HotKeySet const&, int identifier, messages::RepeatMode& repeat_mode, int play_state);

// Play or pause, as one key does it: pause/resume (5115) while the engine plays, else play
// (5102, which also resumes a paused song).
unsigned play_pause_command(int play_state);

} // namespace velmora::hotkeys
