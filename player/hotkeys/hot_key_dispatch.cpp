/*
 * Maps a pressed hot-key identifier to the window and command of its slot. The repeat slot also
 * advances the caller's repeat mode, and the play slot turns into pause while the engine plays.
 */
#include "player/hotkeys/hot_key_dispatch.h"

#include "common/engine_codes.h"

namespace velmora::hotkeys {

namespace {
constexpr int repeat_modes = 3;
}

std::optional<HotKeyCommand> hot_key_command(
    settings::HotKeySet const& set, int identifier, messages::RepeatMode& repeat_mode, int play_state)
{
    auto const* slot = set.find(identifier);
    // An unknown identifier and a disabled slot both send nothing.
    if (!slot || !slot->enabled)
        return std::nullopt;
    auto command = static_cast<unsigned>(slot->command);
    if (identifier == repeat_slot_identifier) {
        // The mode cycles through three values, so 2 gives (2 + 1) % 3 = 0. It is written back
        // before the command is built, so the slot's command plus the new mode is sent.
        repeat_mode = messages::repeat_mode_from((static_cast<int>(repeat_mode) + 1) % repeat_modes);
        command += static_cast<unsigned>(repeat_mode);
    } else if (identifier == play_slot_identifier && play_state == engine_codes::StatePlaying) {
        command = messages::CommandPause;
    }
    return HotKeyCommand { slot->window, command };
}

unsigned play_pause_command(int play_state)
{
    return play_state == engine_codes::StatePlaying ? messages::CommandPause : messages::CommandPlay;
}

} // namespace velmora::hotkeys
