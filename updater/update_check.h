#pragma once
// The update check the player makes at start: does the manifest publish a newer version than
// the installation's local version file names? Nothing is downloaded or changed.

#include "updater/http_transfer.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::updater {

struct CheckRecord {
    std::string server_version; // the first <Version> of the manifest, at most 9 characters
    std::string information; // <Description Type="Information">, kept, not used
    std::string reference; // <Description Type="Reference">
    std::string copyright; // <Description Type="Copyright">
    std::filesystem::path base_directory;
};

// 1 when an update is needed; 0 otherwise: not an update command, an unreadable local
// version file, an unreachable or malformed manifest, no <Version> element, no newer version.
int check_for_update(std::string_view command, std::filesystem::path const& program_directory, FetchLimits const& = {},
    CheckRecord* record = nullptr);

} // namespace velmora::updater
