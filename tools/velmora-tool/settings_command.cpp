// velmora-tool settings: the preferences the player would start with, read from Info.ini,
// whotkey.ini and the registry store exactly as the player reads them.

#include "common/program_directory.h"
#include "player/settings/settings_files.h"
#include "tools/velmora-tool/command.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace velmora::tool {
namespace {

// Each setting prints as one "  key value" line with the key padded to 20 columns. A flag always
// prints as 0 or 1, whatever the bool's storage.
void print_flag(char const* key, bool value)
{
    std::printf("  %-20s %d\n", key, value ? 1 : 0);
}

void print_number(char const* key, int value)
{
    std::printf("  %-20s %d\n", key, value);
}

int run_settings(std::span<char const* const> arguments)
{
    // Zero or one argument is accepted. A single argument starting with '-' is refused, so
    // "--help" or a typo'd option is never opened as a settings folder.
    if (arguments.size() > 1 || (arguments.size() == 1 && std::string_view(arguments[0]).starts_with('-')))
        return usage_error("settings [DIRECTORY]");
    std::filesystem::path const directory = arguments.empty() ? common::config_directory() : arguments[0];
    // Without an argument, the files come from the default open. With one, they are opened in the
    // given folder. Everything printed below comes from files and s.
    auto const files = arguments.empty() ? settings::SettingsFiles::open() : settings::SettingsFiles::open(directory);
    settings::Settings const s = settings::read_settings(files);

    // The three source paths come first, so a reader can tell which installation or folder the
    // values came from.
    std::printf("Info.ini      %s\nwhotkey.ini   %s\nregistry      %s\n\n[MAIN]\n", files.info.path().c_str(),
        files.hot_keys.path().c_str(), files.registry.file().c_str());
    // The labels are the key names shown in the output, not the member names; each line pairs a
    // label with the member read into it.
    print_flag("playlist", s.playlist_shown);
    print_flag("equalize", s.equalizer_shown);
    print_flag("shuffle", s.shuffle);
    print_flag("minimode", s.mini_mode);
    // repeat is an enumeration; it is printed by its underlying number.
    print_number("repeat", static_cast<int>(s.repeat));
    print_flag("medialibrary", s.library_shown);
    print_number("volume", s.volume);
    print_flag("volmute", s.mute);
    print_flag("timeshow", s.time_display);
    print_flag("alwaystop", s.always_on_top);
    print_flag("traylyric", s.tray_lyric);
    print_flag("hidemode", s.hidden);
    print_flag("showminilyric", s.mini_lyric);
    print_flag("traymode", s.tray_on_minimize);
    print_number("playlistmode", s.playlist_mode);
    print_number("playshufflemode", s.shuffle_mode);
    print_number("filexecutemode", s.file_execute_mode);
    print_flag("notifywnd", s.notification);
    print_number("minilyrictrans", s.mini_lyric_transparency);
    print_number("nofitytrans", s.notification_transparency);
    print_flag("playonstart", s.play_on_start);
    print_flag("traynotinevershow", s.tray_notice_off);
    print_flag("hotkey", s.hot_keys.enabled());
    print_number("buff", s.buffer_ms);
    // evpopno is text, not a number. The same call also opens the next section.
    std::printf("  %-20s %s\n\n[DESK_LYRICS_INFO]\n", "evpopno", s.event_popup.c_str());
    print_number("arrange", s.lyric_arrangement);
    print_number("ydis", s.lyric_spacing);
    print_number("ypos", s.lyric_position);

    // An empty skin file name or an absent color theme prints as "(none)". The to_string temporary
    // lives until the end of this statement, so its c_str stays valid for the printf.
    std::printf("\n[registry]\n  %-20s %s\n  %-20s %s\n", "SkinFileName",
        s.skin_file.empty() ? "(none)" : s.skin_file.c_str(), "ColorTheme",
        s.color_theme ? std::to_string(*s.color_theme).c_str() : "(none)");

    // The enabled count printed is the stored total_enabled, not recounted from the rows below, so
    // the two can be compared.
    std::printf("\nplay-list columns (%zu, %d enabled)\n  %-4s %-6s %-6s %-6s %-6s %s\n", s.columns.columns.size(),
        s.columns.total_enabled, "n", "ID", "WIDTH", "ORDER", "VISI", "ENABLE");
    // Columns are numbered from 1 in the first field.
    for (std::size_t index = 0; index < s.columns.columns.size(); ++index) {
        auto const& column = s.columns.columns[index];
        std::printf("  %-4zu %-6d %-6d %-6d %-6d %d\n", index + 1, column.identifier, column.width, column.order,
            column.visible, column.enabled);
    }

    std::printf(
        "\nhot keys\n  %-6s %-7s %-6s %-7s %-4s %-4s %s\n", "slot", "enable", "id", "command", "mod", "vk", "lp");
    // Hot-key slots, unlike columns, are numbered from 0.
    for (std::size_t index = 0; index < s.hot_keys.slots().size(); ++index) {
        auto const& slot = s.hot_keys.slots()[index];
        std::printf("  %-6zu %-7d %-6d %-7d %-4d %-4d %d\n", index, slot.enabled, slot.identifier, slot.command,
            slot.modifiers, slot.virtual_key, slot.extra);
    }
    // The result is always 0: no step in this command reports a failure to read.
    return 0;
}

} // namespace

VELMORA_TOOL_COMMAND(settings, "settings [DIRECTORY]",
    "prints the preferences the player starts with (Info.ini, whotkey.ini, registry store)", run_settings);

} // namespace velmora::tool
