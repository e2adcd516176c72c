#pragma once
// Whether and what to update: the command string, the installation's local version file, the
// manifest's published version, the updater library's own version, the language filter and
// the file policies. The outcome leaves the list of files to download in the manifest.

#include "common/local_version_record.h"
#include "updater/http_transfer.h"
#include "updater/update_manifest.h"

#include <filesystem>
#include <string_view>

namespace velmora::updater {

// The updater library's file name in the program directory; its version note is the
// installation's updater version.
inline constexpr std::string_view updater_library_name = "Uplift.so";

enum class Decision {
    NotForUs, // the command string is not an updater command
    NoUpdateNeeded, // up to date, or the installation's version file is unreadable
    UpdateNeeded, // manifest().update_list() holds the files to download (possibly none)
};

class UpdateDecision {
public:
    UpdateDecision(std::filesystem::path program_directory, FetchLimits limits = {});

    // Throws CUpdateException: SelfUpdateNeeded (the list then holds the updater library's
    // own entry), ManifestNotLoaded, ServerVersionUnreadable, UpdateListUnreadable.
    Decision decide(std::string_view command);

    common::LocalVersionRecord& record() { return m_record; }
    UpdateManifest& manifest() { return m_manifest; }

private:
    bool load_record(std::string const& version_file_name);
    void check_self_update();

    std::filesystem::path m_program_directory;
    FetchLimits m_limits;
    common::LocalVersionRecord m_record;
    UpdateManifest m_manifest;
};

} // namespace velmora::updater
