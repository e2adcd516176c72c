#pragma once
// The settings record: every preference of Info.ini (section "MAIN" unless noted), the
// player's registry values, the play-list columns and the hot keys. The main window reads it
// once at start and writes it back whole at shutdown and when the desktop session ends; the
// panels and the preferences module see it by pointer.

#include "common/messages.h"
#include "player/settings/column_table.h"
#include "player/settings/font_records.h"
#include "player/settings/hot_key_set.h"

#include <optional>
#include <string>

namespace velmora::settings {

struct Settings {
    static constexpr int max_volume = 254; // a stored 255 or more reads as 254
    static constexpr int default_buffer_ms = 5000; // also for any stored value below 500
    static constexpr int min_buffer_ms = 500;
    static constexpr std::size_t event_popup_buffer = 15; // "evpopno": at most 14 characters

    bool playlist_shown = false; // "playlist": play-list panel visible
    bool equalizer_shown = false; // "equalize": equalizer panel visible
    bool shuffle = false; // "shuffle"
    bool mini_mode = false; // "minimode": the mini window replaces the main window
    messages::RepeatMode repeat = messages::RepeatMode::Off; // "repeat"
    bool library_shown = false; // "medialibrary": media-library panel visible
    int volume = 0; // "volume": 0 to 254
    bool mute = false; // "volmute"
    bool time_display = false; // "timeshow": elapsed or remaining time
    bool always_on_top = false; // "alwaystop"
    bool tray_lyric = false; // "traylyric": tray-lyric window enabled
    bool hidden = false; // "hidemode": hidden in the tray
    bool mini_lyric = false; // "showminilyric": desktop lyric window shown
    bool tray_on_minimize = false; // "traymode": minimising hides to the tray
    int playlist_mode = 0; // "playlistmode": handed to the play-list panel
    int shuffle_mode = 0; // "playshufflemode": shuffle variant
    int file_execute_mode = 0; // "filexecutemode": what opening a file from outside does
    bool notification = false; // "notifywnd": song notification popup
    int mini_lyric_transparency = 0; // "minilyrictrans": opacity 0 to 255
    int notification_transparency = 0; // "nofitytrans": opacity 0 to 255
    bool play_on_start = false; // "playonstart": play when started from the tray
    bool tray_notice_off = false; // "traynotinevershow": never ask when starting hidden
    int buffer_ms = default_buffer_ms; // "buff": playback buffer handed to the engine
    std::string event_popup { "0" }; // "evpopno": the last event notice shown
    int lyric_arrangement = 0; // "arrange" in "DESK_LYRICS_INFO"
    int lyric_spacing = 0; // "ydis" in "DESK_LYRICS_INFO"
    int lyric_position = 0; // "ypos" in "DESK_LYRICS_INFO"
    int spectrum_mode = 0; // "spectrummode": written, never read (starts at 0)
    std::string skin_file; // registry "SkinFileName"
    std::optional<int> color_theme; // registry "ColorTheme": menu identifier, 5702 upwards
    ColumnTable columns = ColumnTable::defaults();
    HotKeySet hot_keys; // with the switch "hotkey"
    // The four text styles, as the windows read them from their own sections of Info.ini
    // (font_records.h): filled when the main window starts and when the preferences open.
    FontRecords fonts;
    // "host" in section "SERVICE": the lyrics service chosen in the preferences; empty: the
    // installation's (Service.ini).
    std::string lyrics_host;
};

} // namespace velmora::settings
