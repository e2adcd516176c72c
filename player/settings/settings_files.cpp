/*
 * Opens the two profile files and the registry store that read_settings and write_settings work
 * on, and saves the profile files. The installation's open reads each file from the config
 * directory when it is there. Otherwise it reads the program directory's copy, rebound to the
 * config path so that a save lands in the config directory. The per-directory open reads
 * everything from one directory, including a registry file.
 */
#include "player/settings/settings_files.h"

#include "common/program_directory.h"

namespace velmora::settings {

namespace {

// The user's copy when there is one, else the installation's, to be saved as the user's.
common::ProfileFile load_preferring(std::filesystem::path const& user_file, std::filesystem::path const& shipped_file)
{
    std::error_code error;
    // The error-code overload of exists reports failure as false instead of throwing. The user's
    // path is loaded when that file exists, or when there is no shipped copy either.
    if (std::filesystem::exists(user_file, error) || !std::filesystem::exists(shipped_file, error))
        return common::ProfileFile::load(user_file);
    return common::ProfileFile::from_text(common::ProfileFile::load(shipped_file).text(), user_file);
}

} // namespace

SettingsFiles SettingsFiles::open()
{
    auto const config = common::config_directory();
    auto const program = common::program_directory();
    return SettingsFiles {
        .info = load_preferring(config / info_file_name, program / info_file_name),
        .hot_keys = load_preferring(config / hot_key_file_name, program / hot_key_file_name),
        .registry = common::RegistryStore(),
    };
}

SettingsFiles SettingsFiles::open(std::filesystem::path const& directory)
{
    return SettingsFiles {
        .info = common::ProfileFile::load(directory / info_file_name),
        .hot_keys = common::ProfileFile::load(directory / hot_key_file_name),
        .registry = common::RegistryStore(directory / "registry.ini"),
    };
}

bool SettingsFiles::save() const
{
    // Both saves run even when the first one fails. The result is true only if both succeed.
    bool const info_saved = info.save();
    bool const hot_keys_saved = hot_keys.save();
    return info_saved && hot_keys_saved;
}

} // namespace velmora::settings
