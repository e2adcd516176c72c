#pragma once
// The files an update brings: one entry per <FileName> element of the manifest's
// <UpdateFiles>, kept in document order, and the list the progress dialog works through.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::updater {

struct UpdateFileEntry {
    std::optional<std::string> url; // FILEURL
    std::optional<std::string> target; // FILETARGET: path relative to the installation
    std::optional<std::string> policy; // FILEPOLICY: Always, Size, Version or Exist
    std::optional<std::string> policy_value; // POLICYVALUE: byte count or version text
    std::optional<std::string> language; // FILELANGUAGE: "All" or a language name
    std::optional<std::string> no_file; // NOFILE: "Download" fetches a missing file
    std::optional<std::string> exception; // EXCEPTION: "Download" fetches an unversioned file
};

struct UpdateList {
    std::vector<UpdateFileEntry> entries;
    std::string server_version; // at most 9 characters, comma form: "1,0,0,6"
    std::filesystem::path base_directory; // the installation: every target lies below it

    std::size_t size() const { return entries.size(); }
};

// Limits of the texts read from the manifest, counted in bytes.
inline constexpr std::size_t file_entry_text_limit = 259; // values under UpdateFiles and SelfUpdater
inline constexpr std::size_t last_version_text_limit = 256; // values under LastVersion
inline constexpr std::size_t server_version_limit = 9;

} // namespace velmora::updater
