/*
 * Gives a velmora-tool command a folder holding a skin. A folder path is used in place. Anything
 * else is unpacked into a "skin" subfolder of a fresh temporary folder, which the destructor
 * deletes. Only a non-empty temporary path triggers removal, so a folder given as it is is never
 * deleted.
 */
#include "tools/velmora-tool/unpacked_skin.h"

#include "common/printable_text.h"
#include "modules/VlmrSkin/skin_archive.h"
#include "player/skin/skin_paths.h"

#include <cstdio>
#include <unistd.h>
#include <utility>

namespace velmora::tool {

std::optional<UnpackedSkin> UnpackedSkin::open(std::filesystem::path const& package)
{
    UnpackedSkin skin;
    std::error_code error;
    // An error from is_directory, such as a missing path, counts as not a folder and falls through
    // to unpacking.
    if (std::filesystem::is_directory(package, error)) {
        skin.m_folder = package;
        return skin;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-skin-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "velmora-tool: cannot create a temporary folder\n");
        return std::nullopt;
    }
    skin.m_temporary = pattern;
    skin.m_folder = skin.m_temporary / "skin";
    if (auto unpacked = modules::unpack_package(package, skin.m_folder); !unpacked) {
        // The reason may quote entry names from the package: escaped, never raw.
        std::fprintf(stderr, "velmora-tool: %s\n", common::printable(unpacked.error()).c_str());
        // Returning here destroys skin, whose destructor removes the partly filled temporary
        // folder.
        return std::nullopt;
    }
    return skin;
}

UnpackedSkin::UnpackedSkin(UnpackedSkin&& other) noexcept
    : m_folder(std::move(other.m_folder))
    , m_temporary(std::exchange(other.m_temporary, {}))
{ }

UnpackedSkin::~UnpackedSkin()
{
    std::error_code error;
    if (!m_temporary.empty())
        std::filesystem::remove_all(m_temporary, error);
}

std::string UnpackedSkin::folder() const
{
    return skin::from_fs_path(m_folder);
}

} // namespace velmora::tool
