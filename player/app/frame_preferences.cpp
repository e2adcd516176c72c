// The preferences: the dialog of Prefdeck.so edits a copy of the settings record, and only an
// OK puts what changed into the player's record, its windows and panels and its files. Cancel
// leaves the record and the files exactly as they were.

#include "common/messages.h"
#include "platform/gui/window_ops.h"
#include "player/app/player_frame.h"

namespace velmora::app {

using namespace messages;
using settings::Settings;

namespace {

// The fields the preferences show. One the dialog did not change keeps the player's value,
// which may have moved meanwhile (a hot key or the desktop can change the volume or the
// repeat mode while the dialog is open).
template<typename... Fields>
void take_changed(Settings& live, Settings const& before, Settings const& after, Fields... fields)
{
    ((before.*fields != after.*fields ? void(live.*fields = after.*fields) : void()), ...);
}

bool hot_keys_differ(settings::HotKeySet const& before, settings::HotKeySet const& after)
{
    auto const a = before.slots();
    auto const b = after.slots();
    return before.enabled() != after.enabled() || !std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

void PlayerFrame::open_preferences()
{
    if (m_preferences_open || m_exiting || m_exit_pending)
        return;
    Settings edited = m_settings;
    // The styles as the windows and the skin have left them in the file.
    edited.fonts = settings::read_font_records(m_files.info, m_texts);
    Settings const before = edited;
    auto const rect = platform::window_rect(m_main->handle());
    // The hot keys let go while the dialog is open, so that its recorder hears every key.
    hotkeys::unregister_hot_keys(m_settings.hot_keys, m_desktop_keys);
    m_preferences_open = true;
    int const answer = binding::PreferencesBinding::run_dialog(
        rect.left, rect.top, rect.right, rect.bottom, &edited, &m_language_holder);
    m_preferences_open = false;
    if (m_main_destroyed || m_exiting)
        return;
    if (answer == 1)
        apply_preferences(before, edited);
    if (m_settings.hot_keys.enabled())
        register_hot_keys();
    else
        m_settings.hot_keys.clear_failures();
}

void PlayerFrame::apply_preferences(Settings const& before, Settings const& after)
{
    take_changed(m_settings, before, after, &Settings::always_on_top, &Settings::tray_on_minimize,
        &Settings::notification, &Settings::notification_transparency, &Settings::buffer_ms, &Settings::playlist_mode,
        &Settings::shuffle_mode, &Settings::file_execute_mode, &Settings::mini_lyric, &Settings::lyric_arrangement,
        &Settings::lyric_spacing, &Settings::lyric_position, &Settings::mini_lyric_transparency, &Settings::hidden,
        &Settings::play_on_start, &Settings::tray_notice_off, &Settings::tray_lyric, &Settings::lyrics_host);

    if (hot_keys_differ(before.hot_keys, after.hot_keys)) {
        auto live = m_settings.hot_keys.slots();
        auto const edited = after.hot_keys.slots();
        auto const original = before.hot_keys.slots();
        for (std::size_t index = 0; index < live.size() && index < edited.size(); ++index) {
            if (edited[index] == original[index])
                continue;
            auto const window = live[index].window;
            live[index] = edited[index];
            live[index].window = window;
            // The file's "enable" is written by no one else: a slot switched here keeps its state.
            if (edited[index].enabled != original[index].enabled)
                m_settings.hot_keys.save_enable(m_files.hot_keys, static_cast<int>(index));
        }
        m_settings.hot_keys.set_enabled(after.hot_keys.enabled());
    }

    // The windows keep their place and size; they stay on top or not, and the window of the
    // current mode (the mini window in mini mode) shows or hides.
    platform::set_window_topmost(m_main->handle(), m_settings.always_on_top);
    if (auto* mini = m_main->mini_window())
        platform::set_window_topmost(mini->handle(), m_settings.always_on_top);
    platform::set_window_visible(m_owner, !m_settings.hidden);
    m_main->set_player_visible(!m_settings.hidden);

    if (before.playlist_mode != after.playlist_mode)
        m_panels.send(binding::play_list_caption, PanelPlayListModeChanged,
            static_cast<platform::WParam>(m_settings.playlist_mode));

    auto const& fonts = after.fonts;
    settings::write_changed_font_records(fonts, before.fonts, m_files.info);
    m_settings.fonts = fonts;
    if (fonts.play_list != before.fonts.play_list)
        m_settings.fonts.play_list_chosen = true;
    auto const record = reinterpret_cast<platform::LParam>(&m_settings);
    if (fonts.play_list != before.fonts.play_list)
        m_panels.send(binding::play_list_caption, PanelPlayListFont, 0, record);
    if (fonts.lyrics != before.fonts.lyrics)
        m_main->refresh_strip_font();
    if (fonts.mini_lyric != before.fonts.mini_lyric)
        m_panels.send_to_each(PanelLyricStyleChanged, 0, record);
    // The lyric windows are rebuilt with their new style and shown again as their switches say.
    bool const lyric_windows_changed = fonts.mini_lyric != before.fonts.mini_lyric
        || fonts.desktop_lyric != before.fonts.desktop_lyric || before.lyric_arrangement != after.lyric_arrangement
        || before.lyric_spacing != after.lyric_spacing || before.lyric_position != after.lyric_position
        || before.tray_lyric != after.tray_lyric || before.mini_lyric != after.mini_lyric;
    if (lyric_windows_changed && m_lyric_windows)
        m_lyric_windows->settings_changed();

    m_panels.send_to_each(PanelSettingsChanged, 0, record);
    save_settings();
}

} // namespace velmora::app
