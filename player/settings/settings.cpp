// Reading and writing the settings record, key by key in the order Info.ini lists them.

#include "player/settings/settings_files.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <variant>

namespace velmora::settings {

namespace {

constexpr std::string_view main_section = "MAIN";
constexpr std::string_view desk_lyrics_section = "DESK_LYRICS_INFO";
constexpr std::string_view service_section = "SERVICE";
constexpr std::string_view lyrics_host_key = "host";
// This is passed to read_string as the buffer size when reading the lyrics host.
constexpr std::size_t lyrics_host_buffer = 1024;

// Describes one numeric preference: its section, its key name and the Settings member it fills.
// The member pointer can be one of three types, so a single loop can read and write every key.
struct Key {
    std::string_view section;
    std::string_view name;
    std::variant<bool Settings::*, int Settings::*, messages::RepeatMode Settings::*> field;
    // A key marked false is skipped by read_settings but still written by write_settings.
    bool read_at_start = true;
};

// The numeric preferences, in file order. "hotkey" belongs to the hot-key set and "evpopno"
// is text. The spectrum display always starts in mode 0, so "spectrummode" is only written.
constexpr std::array numeric_keys {
    Key { main_section, "playlist", &Settings::playlist_shown },
    Key { main_section, "equalize", &Settings::equalizer_shown },
    Key { main_section, "shuffle", &Settings::shuffle },
    Key { main_section, "minimode", &Settings::mini_mode },
    Key { main_section, "repeat", &Settings::repeat },
    Key { main_section, "medialibrary", &Settings::library_shown },
    Key { main_section, "volume", &Settings::volume },
    Key { main_section, "volmute", &Settings::mute },
    Key { main_section, "timeshow", &Settings::time_display },
    Key { main_section, "alwaystop", &Settings::always_on_top },
    Key { main_section, "traylyric", &Settings::tray_lyric },
    Key { main_section, "hidemode", &Settings::hidden },
    Key { main_section, "showminilyric", &Settings::mini_lyric },
    Key { main_section, "traymode", &Settings::tray_on_minimize },
    Key { main_section, "playlistmode", &Settings::playlist_mode },
    Key { main_section, "playshufflemode", &Settings::shuffle_mode },
    Key { main_section, "filexecutemode", &Settings::file_execute_mode },
    Key { main_section, "notifywnd", &Settings::notification },
    Key { main_section, "minilyrictrans", &Settings::mini_lyric_transparency },
    Key { main_section, "nofitytrans", &Settings::notification_transparency },
    Key { main_section, "playonstart", &Settings::play_on_start },
    Key { main_section, "traynotinevershow", &Settings::tray_notice_off },
    Key { main_section, "buff", &Settings::buffer_ms },
    Key { main_section, "spectrummode", &Settings::spectrum_mode, false },
    Key { desk_lyrics_section, "arrange", &Settings::lyric_arrangement },
    Key { desk_lyrics_section, "ydis", &Settings::lyric_spacing },
    Key { desk_lyrics_section, "ypos", &Settings::lyric_position },
};

// Turns the registry's "ColorTheme" text into a number. It gives none when the value is absent or
// empty, has no leading decimal integer, or is out of range for int. from_chars stops at the first
// non-digit, so "5702x" gives 5702, while "x" gives none.
std::optional<int> parse_color_theme(std::optional<std::string> const& text)
{
    if (!text || text->empty())
        return std::nullopt;
    int value = 0;
    auto const [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc {} || end == text->data())
        return std::nullopt;
    return value;
}

} // namespace

Settings read_settings(SettingsFiles const& files)
{
    // Starts from the record's defaults; the hot keys are then reloaded and the column table
    // replaced further down.
    Settings settings;
    auto const& info = files.info;
    for (auto const& key : numeric_keys) {
        if (!key.read_at_start)
            continue;
        // An absent key reads as 0, not as the member's default. For "buff", an absent key gives 0
        // here, and the check below turns it into 5000.
        int const value = info.read_int(key.section, key.name, 0);
        // The lambda receives the member pointer with its own type, and Field is that member's
        // type. A bool becomes value != 0, a repeat mode goes through repeat_mode_from, and an int
        // is kept as read.
        std::visit(
            [&](auto field) {
                using Field = std::remove_reference_t<decltype(settings.*field)>;
                if constexpr (std::is_same_v<Field, messages::RepeatMode>)
                    settings.*field = messages::repeat_mode_from(value);
                else
                    settings.*field = static_cast<Field>(value);
            },
            key.field);
    }
    // A stored volume of 255 or more is read as 254; a negative one as silence.
    settings.volume = std::clamp(settings.volume, 0, Settings::max_volume);
    // Opacities are kept within 0 to 255, so a stored 300 becomes 255 and -5 becomes 0.
    settings.mini_lyric_transparency = std::clamp(settings.mini_lyric_transparency, 0, 255);
    settings.notification_transparency = std::clamp(settings.notification_transparency, 0, 255);
    // A short buffer falls back to the default rather than to the minimum: 499 becomes 5000, not
    // 500.
    if (settings.buffer_ms < Settings::min_buffer_ms)
        settings.buffer_ms = Settings::default_buffer_ms;

    // An empty value reads as "0", as an absent one does.
    settings.event_popup = info.read_string(main_section, "evpopno", "", Settings::event_popup_buffer);
    if (settings.event_popup.empty())
        settings.event_popup.push_back('0');

    settings.skin_file = files.registry.read("SkinFileName", "");
    // A missing or unparsable theme leaves color_theme empty rather than 0.
    settings.color_theme = parse_color_theme(files.registry.read("ColorTheme"));

    // An absent "host" leaves the string empty.
    settings.lyrics_host = info.read_string(service_section, lyrics_host_key, "", lyrics_host_buffer);

    // The slots come from whotkey.ini, and the switch comes from "hotkey" in Info.ini.
    settings.hot_keys.load(files.hot_keys, info);
    settings.columns = ColumnTable::read(info);
    return settings;
}

void write_settings(Settings const& settings, SettingsFiles& files)
{
    auto& info = files.info;
    // Every key is written, "spectrummode" included. A bool writes 0 or 1, and a repeat mode
    // writes its numeric value.
    for (auto const& key : numeric_keys)
        std::visit(
            [&](auto field) { info.write_int(key.section, key.name, static_cast<int>(settings.*field)); }, key.field);
    info.write_string(main_section, "evpopno", settings.event_popup);
    // The host is written only when it is set or already stored. A file that never had one gains
    // no empty key, but a cleared choice overwrites an old host with empty text.
    if (!settings.lyrics_host.empty() || info.find(service_section, lyrics_host_key))
        info.write_string(service_section, lyrics_host_key, settings.lyrics_host);

    files.registry.write("SkinFileName", settings.skin_file);
    // With no theme, the registry value is removed, so the next read gives none again.
    if (settings.color_theme)
        files.registry.write("ColorTheme", std::to_string(*settings.color_theme));
    else
        files.registry.remove("ColorTheme");

    // The hot keys write their slots to whotkey.ini and the switch to Info.ini.
    settings.hot_keys.save(files.hot_keys, info);
    settings.columns.write(info);
}

} // namespace velmora::settings
