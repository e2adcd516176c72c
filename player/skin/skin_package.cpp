/*
 * Finds skin packages in the program's "Skins" folder, chooses which one to open, and drives the
 * external unpacking module. resolve_skin_file falls back to the default package and returns empty
 * when even that is missing. SkinUnpacker holds at most one loaded module, so skin_dir only
 * answers for the module that the last unpack loaded.
 */
#include "player/skin/skin_package.h"

#include "common/codepage.h"
#include "common/trace.h"
#include "player/skin/skin_paths.h"

#include <algorithm>
#include <system_error>

namespace velmora::skin {
namespace {

bool package_exists(std::filesystem::path const& folder, std::string_view name)
{
    // Names containing '/', and "." or "..", are rejected so that a name can only be an entry
    // directly inside the Skins folder.
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file(folder / to_fs_path(name), error);
}

} // namespace

std::filesystem::path skins_folder(std::filesystem::path const& program_directory)
{
    std::error_code error;
    // Iteration errors end the loop through the error code rather than throwing; the fallback path
    // is returned even when it does not exist.
    for (auto const& entry : std::filesystem::directory_iterator(program_directory, error))
        if (entry.is_directory(error) && common::equals_ignoring_case(entry.path().filename().string(), "Skins"))
            return entry.path();
    return program_directory / "Skins";
}

std::vector<std::string> list_skin_packages(std::filesystem::path const& program_directory)
{
    std::vector<std::string> names;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(skins_folder(program_directory), error)) {
        std::string name = entry.path().filename().string();
        // The extension is compared ignoring case, and the name must be longer than it, so a file
        // called just ".velmora" is skipped.
        if (entry.is_regular_file(error) && name.size() > skin_extension.size()
            && common::equals_ignoring_case(
                std::string_view(name).substr(name.size() - skin_extension.size()), skin_extension))
            names.push_back(from_fs_path(entry.path().filename()));
    }
    std::ranges::sort(names);
    return names;
}

ResolvedSkin resolve_skin_file(std::optional<std::string_view> name, common::RegistryStore const& registry,
    std::filesystem::path const& program_directory)
{
    auto folder = skins_folder(program_directory);
    std::string default_name = common::from_utf8(default_skin_file);
    std::string chosen;
    if (name) {
        // A named package that does not exist falls back to the default, never to the registry's
        // value.
        chosen = package_exists(folder, *name) ? std::string(*name) : default_name;
    } else {
        auto stored = registry.read(skin_file_value);
        chosen = stored && package_exists(folder, *stored) ? *stored : default_name;
    }
    // The name is cut to 259 bytes; a name cut this way may no longer exist, and then the result
    // is empty.
    chosen.resize(common::cut_length(chosen, skin_name_capacity - 1));
    if (!package_exists(folder, chosen))
        return {};
    return { chosen, folder / to_fs_path(chosen) };
}

SkinUnpacker::SkinUnpacker(std::filesystem::path program_directory)
    : m_program_directory(std::move(program_directory))
{ }

bool SkinUnpacker::unpack(std::filesystem::path const& package)
{
    // Unloading before loading gives each package a fresh copy of the module; if loading fails, no
    // module stays loaded and skin_dir returns empty.
    m_module.unload();
    auto loaded = platform::Module::load(m_program_directory / platform::module_file_name("VlmrSkin.dll"));
    if (!loaded) {
        common::trace("Fail to Loading - VlmrSkin.dll\r\n");
        return false;
    }
    m_module = std::move(*loaded);
    // A missing export returns false but leaves the module loaded.
    auto* decompress = m_module.function<int(char const*)>("DeCompressSkin");
    if (!decompress)
        return false;
    // Our unpacker answers whether the package was unpacked; a refused package keeps the
    // previous skin, and the player must not go on as if the new one were there.
    return decompress(from_fs_path(package).c_str()) > 0;
}

std::string SkinUnpacker::skin_dir() const
{
    // The export is looked up on each call, and the returned text is copied into a std::string at
    // once.
    auto* get_skin_dir = m_module.function<char const*()>("GetSkinDir");
    char const* folder = get_skin_dir ? get_skin_dir() : nullptr;
    return folder ? std::string(folder) : std::string();
}

} // namespace velmora::skin
