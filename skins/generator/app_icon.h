#pragma once
// The program's icon for the desktop: the skins' logo in the hicolor theme's sizes.

#include <expected>
#include <filesystem>
#include <string>

namespace velmora::skins {

// Writes ROOT/hicolor/<n>x<n>/apps/velmora.png for every size launchers ask for.
std::expected<void, std::string> write_app_icons(std::filesystem::path const& root);

} // namespace velmora::skins
