#pragma once
// Skin packages ("*.velmora" in the "Skins" folder beside the program) and the module that
// unpacks them, VlmrSkin.so, which the player loads afresh for every package it opens.

#include "common/registry.h"
#include "platform/core/module.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::skin {

// The default package, in UTF-8 as it lies on disk.
inline constexpr std::string_view default_skin_file = "벨모라_기본스킨.velmora";
inline constexpr std::string_view skin_extension = ".velmora";
inline constexpr std::string_view skin_file_value = "SkinFileName";
inline constexpr std::size_t skin_name_capacity = 260;

// The folder "Skins" of the program directory, however its letters are cased on disk.
std::filesystem::path skins_folder(std::filesystem::path const& program_directory);
// The package file names (with extension, in the active code page), sorted.
std::vector<std::string> list_skin_packages(std::filesystem::path const& program_directory);

struct ResolvedSkin {
    std::string name; // the current skin name; empty when no package exists
    std::filesystem::path path; // empty when no package exists
};

// With a name: that package, or the default when it does not exist. Without one (start-up):
// the registry's "SkinFileName" when that package exists, else the default.
ResolvedSkin resolve_skin_file(
    std::optional<std::string_view> name, common::RegistryStore const&, std::filesystem::path const& program_directory);

// The binding to VlmrSkin.so.
class SkinUnpacker {
public:
    explicit SkinUnpacker(std::filesystem::path program_directory);

    // Unloads the previous module, loads it again and unpacks the package. False when the
    // module cannot be loaded (traced as "Fail to Loading - VlmrSkin.dll") or refuses the
    // package: then the previous skin's files are still in place.
    bool unpack(std::filesystem::path const& package);
    // The unpacked skin's folder; empty without a loaded module or its export.
    std::string skin_dir() const;
    void unload() { m_module.unload(); }

private:
    std::filesystem::path m_program_directory;
    platform::Module m_module;
};

} // namespace velmora::skin
