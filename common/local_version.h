#pragma once
// The local version file ("Verstamp.dll" in the program directory): a profile file, despite
// its name, written by the installer and kept up to date by the updater. It names the
// installed version, the main program and the installation's language.
//
//   [Version]  Last=1.0.0.5     installed version, dotted; at most 49 bytes; "0" when missing
//   [EXCUTE]   Run=velmora      main program, relative to the directory; at most 49 bytes
//   [LANG]     Lang=18          language identifier (see islang_name); 0 when missing

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::common {

inline constexpr std::string_view local_version_file_name = "Verstamp.dll";

struct LocalVersion {
    std::string version { "0" }; // "0" means the version could not be read
    std::string execute_file; // "" means the program name could not be read
    std::int32_t language_identifier = 0; // 0 (ISLANG_ALL) when missing

    bool has_version() const { return version != "0"; }
    bool has_execute_file() const { return !execute_file.empty(); }
};

// Reads the file; a missing file or entry gives the defaults above.
LocalVersion read_local_version(std::filesystem::path const& file);
// The file in a directory: directory / "Verstamp.dll".
std::filesystem::path local_version_path(std::filesystem::path const& directory);

// Writes "LANG"/"Lang" (decimal) and "EXCUTE"/"Run" back, as an update leaves them; every
// other line of the file is kept. False when the file could not be written.
bool write_local_version_entries(
    std::filesystem::path const& file, std::int32_t language_identifier, std::string_view execute_file);

} // namespace velmora::common
