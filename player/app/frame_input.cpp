// The frame's keyboard and wheel: shortcut keys of the player's window through the keyboard
// module, the desktop-wide hot keys, and the wheel as the volume.

#include "common/engine_codes.h"
#include "common/messages.h"
#include "common/trace.h"
#include "platform/gui/input.h"
#include "player/app/player_frame.h"
#include "player/hotkeys/hot_key_dispatch.h"

namespace velmora::app {

using namespace messages;

namespace {
constexpr unsigned lyric_search_key = platform::VkF1 + 2; // F3
}

// Every key pressed in the player's window (the main window; in mini mode the mini window hands
// on every key but its own arrows) goes to the keyboard module, which posts the command of a shortcut back. The arrow
// keys first hand the play time to the lyric display, so that a seek moves the lyric from where the song really is. A
// key typed into a text field is text.
bool PlayerFrame::key_down(unsigned virtual_key, bool system_key)
{
    if (platform::text_input_has_focus())
        return false;
    // F3 opens the lyric search window, as the menus' item does.
    if (!system_key && virtual_key == lyric_search_key)
        return command(CommandLyricSearch), true;
    if (!system_key && (virtual_key == platform::VkLeft || virtual_key == platform::VkRight)
        && play_state() != engine_codes::StateOther)
        m_lyrics->seek(m_controller->ensure_engine().get_current_play_time());
    m_keys->key_down(virtual_key, system_key);
    return true;
}

void PlayerFrame::hot_key(int identifier)
{
    int const state = play_state();
    auto const sent = hotkeys::hot_key_command(m_settings.hot_keys, identifier, m_settings.repeat, state);
    if (!sent)
        return;
    common::trace("hot key %d: command %u\r\n", identifier, sent->command);
    platform::send_message(sent->window, Command, sent->command);
}

// One notch of the wheel is one volume step; a smooth wheel's smaller turns add up to notches.
void PlayerFrame::wheel(platform::WParam wparam)
{
    m_wheel_rest += static_cast<std::int16_t>((wparam >> 16) & 0xFFFF);
    while (m_wheel_rest >= platform::wheel_step) {
        m_wheel_rest -= platform::wheel_step;
        command(CommandVolumeUp);
    }
    while (m_wheel_rest <= -platform::wheel_step) {
        m_wheel_rest += platform::wheel_step;
        command(CommandVolumeDown);
    }
}

void PlayerFrame::register_hot_keys()
{
    int const failed = hotkeys::register_hot_keys(m_settings.hot_keys, m_desktop_keys);
    if (failed)
        common::trace("hot keys: %d of them could not be registered\r\n", failed);
}

int PlayerFrame::play_state()
{
    auto* const* engine = m_controller ? m_controller->engine_address() : nullptr;
    if (!engine || !*engine)
        return engine_codes::StateOther;
    return (*engine)->get_current_play_state();
}

} // namespace velmora::app
