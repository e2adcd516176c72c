#pragma once
// What the update libraries know of the installation: the local version file's entries, the
// manifest URL of the command string and the language name used to filter update files.

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora::common {

struct LocalVersionRecord {
    std::string local_version; // "Version"/"Last", dotted: "1.0.0.5"
    std::string manifest_url; // from the update command string
    std::filesystem::path directory; // the program directory
    std::string language_name; // "KOREAN" for 18, "" for an unknown identifier
    std::string version_file_name; // "Verstamp.dll"
    std::string execute_file; // "EXCUTE"/"Run": the main program, relative to directory
    std::string updater_version { "0" }; // the updater library's file version ("0": none)
    std::int32_t language_identifier { 0 };

    std::filesystem::path version_file() const { return directory / version_file_name; }
    std::filesystem::path execute_path() const { return directory / execute_file; }
};

// The ISLANG name of the identifier without its leading "ISLANG_": 18 -> "KOREAN",
// 1033 -> "ENGLISH_UNITEDSTATES", 0 -> "ALL", an identifier not in the table -> "".
std::string update_language_name(std::int32_t language_identifier);

enum class LoadTrace {
    Silent,
    Traced,
};

// Fills version, execute file, language identifier and name from the version file
// directory/version_file_name. False when the version is missing or "0", or the execute file
// is missing or empty: an installation the updater cannot know. Traced reports each failure.
bool load_local_version(LocalVersionRecord&, std::filesystem::path const& directory,
    std::string const& version_file_name, LoadTrace = LoadTrace::Traced);

} // namespace velmora::common
