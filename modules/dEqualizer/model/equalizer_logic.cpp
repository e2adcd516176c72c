/*
 * Keeps the equalizer state, answers the panel-contract messages and tells the player of changes.
 * m_state is what the panel shows; m_saved is the copy last written, and the destructor writes
 * only when the two differ. Slider moves only notify the player, while switching, presets and the
 * end of a drag write the file through save_now. start must run first, so that the loaded file
 * fills both copies.
 */
#include "modules/dEqualizer/model/equalizer_logic.h"

#include "common/messages.h"
#include "common/trace.h"

#include <algorithm>
#include <utility>

namespace velmora::equalizer {

namespace msg = velmora::messages;

EqualizerLogic::EqualizerLogic(EqualizerView& view, std::filesystem::path kept_file)
    : m_view(view)
    , m_file(std::move(kept_file))
{ }

EqualizerLogic::~EqualizerLogic()
{
    if (m_state != m_saved)
        save_now();
}

void EqualizerLogic::start(platform::WindowHandle window, binding::PanelHostBlock const* host)
{
    m_window = window;
    m_host = host;
    m_state = load_equalizer(m_file);
    // m_saved takes the loaded state, so an unchanged state is never written back.
    m_saved = m_state;
    m_view.state_changed();
}

std::optional<platform::LResult> EqualizerLogic::handle(
    unsigned message, platform::WParam /*wparam*/, platform::LParam lparam)
{
    switch (message) {
    case msg::PanelEqualizerValues:
        if (!m_state.on)
            return 0;
        // m_answer is a member, so the pointer handed to the player stays valid after this call
        // returns. It is refilled on each request: the bands first, then the pre-amplifier at
        // index band_count.
        std::ranges::copy(m_state.values.bands, m_answer.begin());
        m_answer[band_count] = m_state.values.preamp;
        return reinterpret_cast<platform::LResult>(m_answer.data());
    case msg::PanelSettingsChanged:
        if (auto const* settings = reinterpret_cast<settings::Settings const*>(lparam))
            m_view.settings_changed(*settings);
        // The player learns at its start whether the kept equalizer is on; it asks for the
        // values once this message has reached every panel.
        if (!std::exchange(m_settings_seen, true) && m_state.on)
            tell_player(true);
        return 1;
    case msg::PanelPlayerExiting:
        save_now();
        if (m_host && platform::is_window(m_host->main_window))
            platform::post_message(m_host->main_window, msg::PanelExitComplete);
        return 1;
    case msg::PanelQueryEndSession:
        save_now();
        return 1;
    default:
        return std::nullopt;
    }
}

void EqualizerLogic::set_band(int band, int slider)
{
    if (band < 0 || band >= band_count)
        return;
    int& value = m_state.values.bands[static_cast<std::size_t>(band)];
    // Clamped values that already match change nothing. A real change clears the preset name,
    // since the values no longer follow it.
    if (value == clamp_slider(slider))
        return;
    value = clamp_slider(slider);
    m_state.preset.clear();
    values_changed();
}

void EqualizerLogic::set_preamp(int slider)
{
    if (m_state.values.preamp == clamp_slider(slider))
        return;
    m_state.values.preamp = clamp_slider(slider);
    m_state.preset.clear();
    values_changed();
}

void EqualizerLogic::set_on(bool on)
{
    if (m_state.on == on)
        return;
    m_state.on = on;
    // Unlike a slider move, switching tells the player whether the equalizer is now on or off, and
    // writes the file at once.
    m_view.state_changed();
    tell_player(false);
    save_now();
}

void EqualizerLogic::choose_preset(Preset const& preset)
{
    m_state.preset = preset.name;
    bool const moved = m_state.values != preset.values;
    m_state.values = preset.values;
    // The view is always told, because the preset name changes even when the values match. The
    // player hears only of values that moved.
    m_view.state_changed();
    if (moved)
        values_changed();
    save_now();
}

void EqualizerLogic::reset()
{
    choose_preset(built_in_presets().front());
}

bool EqualizerLogic::save_user_preset(std::string_view typed)
{
    std::string const name = preset_name(typed);
    if (name.empty())
        return false;
    auto& presets = m_state.user_presets;
    // Replacing a preset of the same name succeeds even when the list is full; only a new name
    // counts against max_user_presets.
    auto const found = std::ranges::find(presets, name, &Preset::name);
    if (found != presets.end()) {
        found->values = m_state.values;
    } else {
        if (presets.size() >= max_user_presets)
            return false;
        presets.push_back({ name, m_state.values });
    }
    m_state.preset = name;
    save_now();
    return true;
}

bool EqualizerLogic::delete_user_preset(std::string_view name)
{
    auto const removed = std::erase_if(m_state.user_presets, [&](Preset const& preset) { return preset.name == name; });
    if (removed == 0)
        return false;
    if (m_state.preset == name)
        m_state.preset.clear();
    save_now();
    return true;
}

bool EqualizerLogic::save_now()
{
    if (!save_equalizer(m_state, m_file)) {
        common::trace("Equalizer: %s could not be written\r\n", m_file.c_str());
        return false;
    }
    // m_saved moves only on success, so the destructor tries again after a failed write.
    m_saved = m_state;
    return true;
}

// Sliders move often while dragged: the player hears every step, the file is written when the
// drag ends (the window calls save_now) or the player exits.
void EqualizerLogic::values_changed()
{
    if (m_state.on)
        tell_player(false);
}

void EqualizerLogic::tell_player(bool by_post)
{
    if (!m_host || !platform::is_window(m_host->main_window))
        return;
    // Posting queues the command for later; sending waits until the main window has handled it.
    if (by_post)
        platform::post_message(m_host->main_window, msg::Command, msg::CommandEqualizerChanged);
    else
        platform::send_message(m_host->main_window, msg::Command, msg::CommandEqualizerChanged);
}

} // namespace velmora::equalizer
