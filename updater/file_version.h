#pragma once
// The file version of an installed binary: the version note our programs and libraries carry
// (common/version_note.h). Files without a note have no version.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace velmora::updater {

struct FileVersion {
    std::uint32_t major { 0 };
    std::uint32_t minor { 0 };
    std::uint32_t build { 0 };
    std::uint32_t revision { 0 };

    std::string text() const; // "1.0.0.5"
};

// The file's version note. The error is an errno value: ENOENT for a missing file, the read
// error for an unreadable one, ENOEXEC for a file that is not ELF, ENODATA for an ELF file
// without a version note.
std::expected<FileVersion, int> read_file_version(std::filesystem::path const&);

// The local side of the "Version" policy: "1.0.0.5", "NoFile" when the file does not exist,
// "ERROR(<errno>)" when it exists without a readable version.
std::string local_version_text(std::filesystem::path const&);

} // namespace velmora::updater
