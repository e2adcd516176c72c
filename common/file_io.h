#pragma once
// Whole-file reads and crash-safe whole-file writes.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::common {

enum class ReadFailure {
    Missing, // no such file
    Unusable, // present but unreadable, not a regular file, or larger than the limit
};

// The file's bytes; files larger than max_size are refused rather than read.
std::expected<std::string, ReadFailure> read_whole_file(std::filesystem::path const& path, std::size_t max_size);

// Writes all of data, going on after an interrupted or partial write; false when a write fails.
bool write_all(int descriptor, std::string_view data);

// Writes contents to a temporary file beside path, flushes it to disk and renames it over
// path, so readers see the old file or the new one, never a mix. A symbolic link is followed
// (its target is replaced); an existing file keeps its permission bits. False on any failure,
// with the original left untouched.
bool write_file_atomically(std::filesystem::path const& path, std::string_view contents);

} // namespace velmora::common
