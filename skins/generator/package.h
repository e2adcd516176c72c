#pragma once
// Packs a skin folder into a skin package: a zip archive of every file below the folder, with
// "/" separators, UTF-8 names and a fixed time stamp so that a build is reproducible.

#include <expected>
#include <filesystem>
#include <string>

namespace velmora::skins {

std::expected<void, std::string> pack_folder(std::filesystem::path const& folder, std::filesystem::path const& package);

} // namespace velmora::skins
