// Commands that change a setting: volume, mute, repeat, shuffle, the equalizer and which
// panels are shown.

#include "common/messages.h"
#include "player/controller/player_controller.h"

#include <algorithm>

namespace velmora::controller {

using namespace messages;

namespace {

constexpr int lowest_volume_step_result = 1;
// The equalizer panel's answer: ten slider values, then the pre-amplifier value.
constexpr int equalizer_bands = 10;

} // namespace

void PlayerController::change_volume(int delta)
{
    auto& volume = m_parts.settings->volume;
    volume = delta > 0 ? std::min(volume + delta, settings::Settings::max_volume)
                       : std::max(volume + delta, lowest_volume_step_result);
    if (!m_parts.settings->mute) {
        ensure_engine().set_volume(volume);
        m_parts.publication->memory().set_volume(volume);
    }
    m_parts.view->show_volume(volume);
}

void PlayerController::set_volume(int volume)
{
    m_parts.settings->volume = std::clamp(volume, 0, settings::Settings::max_volume);
    if (!m_parts.settings->mute) {
        ensure_engine().set_volume(m_parts.settings->volume);
        m_parts.publication->memory().set_volume(m_parts.settings->volume);
    }
}

void PlayerController::toggle_mute()
{
    bool& mute = m_parts.settings->mute;
    mute = !mute;
    int const volume = mute ? 0 : m_parts.settings->volume;
    ensure_engine().set_volume(volume);
    m_parts.publication->memory().set_volume(volume);
    m_parts.view->show_mute(mute);
}

// Choosing the repeat command that is already current turns repeat off.
void PlayerController::choose_repeat(unsigned command)
{
    if (command == m_repeat_command)
        command = CommandRepeatOff;
    m_repeat_command = command;
    auto const mode = repeat_mode_from(command - CommandRepeatOff);
    m_parts.settings->repeat = mode;
    send_play_list(PanelRepeatMode, static_cast<platform::WParam>(mode));
    m_parts.view->show_repeat(mode);
}

void PlayerController::toggle_shuffle()
{
    bool& shuffle = m_parts.settings->shuffle;
    shuffle = !shuffle;
    send_play_list(PanelShuffle, shuffle ? 1 : 0);
    m_parts.view->show_shuffle(shuffle);
}

void PlayerController::equalizer_changed()
{
    auto* values = reinterpret_cast<int*>(m_parts.panels->send(binding::equalizer_caption, PanelEqualizerValues));
    m_equalizer_enabled = values != nullptr;
    // Before the first song the engine is not loaded for this: the song's start applies the
    // panel's values (the equalizer panel says it is on as the player starts).
    if (!m_engine) {
        m_equalizer_on_engine = false;
        return;
    }
    auto& engine = ensure_engine();
    if (values) {
        engine.set_equalizer_value(values, values[equalizer_bands]);
        engine.enable_equalizer(1);
    } else {
        engine.enable_equalizer(0);
    }
    m_equalizer_on_engine = m_equalizer_enabled;
}

// A song starts with the equalizer enabled: the panel's current values go to the engine.
void PlayerController::apply_equalizer_for_start()
{
    if (!m_equalizer_enabled)
        return;
    auto& engine = ensure_engine();
    if (auto* values = reinterpret_cast<int*>(m_parts.panels->send(binding::equalizer_caption, PanelEqualizerValues)))
        engine.set_equalizer_value(values, values[equalizer_bands]);
    if (!m_equalizer_on_engine) {
        engine.enable_equalizer(1);
        m_equalizer_on_engine = true;
    }
}

void PlayerController::toggle_panel(char const* caption, bool& shown_setting)
{
    auto const window = m_parts.panels->find(caption);
    if (!window)
        return;
    shown_setting = !platform::is_window_visible(window);
    platform::set_window_visible(window, shown_setting);
}

} // namespace velmora::controller
