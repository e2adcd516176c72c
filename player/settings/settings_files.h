#pragma once
// Reading and writing the settings record: Info.ini and whotkey.ini in the config directory
// and the player's registry store. A file not yet in the config directory is read from the
// program directory when the installation ships one there, and saved to the config directory.

#include "common/profile.h"
#include "common/registry.h"
#include "player/settings/settings.h"

#include <filesystem>

namespace velmora::settings {

inline constexpr std::string_view info_file_name = "Info.ini";
inline constexpr std::string_view hot_key_file_name = "whotkey.ini";

struct SettingsFiles {
    common::ProfileFile info;
    common::ProfileFile hot_keys;
    common::RegistryStore registry;

    // The files of this installation (common::config_directory and program_directory).
    static SettingsFiles open();
    // The files of one directory, for tests and tools.
    static SettingsFiles open(std::filesystem::path const& directory);

    // Writes both profile files; the registry store writes itself at every change.
    bool save() const;
};

// Reads every preference; absent keys give the record's defaults, then the clamps apply
// (volume to 254, a buffer below 500 ms to 5000 ms, "evpopno" to 14 bytes, "0" when empty).
Settings read_settings(SettingsFiles const&);
// Writes every preference back. The caller saves the files.
void write_settings(Settings const&, SettingsFiles&);

} // namespace velmora::settings
