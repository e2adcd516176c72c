#pragma once
// Skin packages are zip archives. Unpacking one is the only place where a file from outside
// decides file names on this machine, so every entry is checked before anything is written:
//
// - names are made relative paths with "/" separators (legacy archives may use "\" and name
//   their entries in CP949; those become UTF-8);
// - absolute names, drive letters, ".." components, control characters and the reserved
//   device names of the skin makers' system (CON, PRN, AUX, NUL, COM1..9, LPT1..9) are refused;
// - symbolic links, devices, pipes and encrypted entries are refused;
// - a package of more than 5,000 files and folders (named or implied by a path) or more than
//   64 MB unpacked is refused, counting both what the archive declares and what its entries
//   really inflate to.
//
// The package is unpacked into a fresh folder beside the destination, which replaces the
// destination only when every entry was written: a refused or broken package leaves the
// previous skin as it was.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::modules {

struct UnpackLimits {
    std::uint64_t max_bytes { 64ull * 1024 * 1024 };
    std::size_t max_files { 5000 };
};

// The entry name as a safe relative path ("main/face.bmp", or "main/" for a folder), or why
// it is refused.
std::expected<std::string, std::string> safe_entry_name(std::string_view raw_name);

std::expected<void, std::string> unpack_package(
    std::filesystem::path const& package, std::filesystem::path const& destination, UnpackLimits = {});

// Where the module keeps the unpacked skin: $XDG_CACHE_HOME/velmora/skin, else
// ~/.cache/velmora/skin.
std::filesystem::path default_skin_folder();

} // namespace velmora::modules
