#pragma once
// A skin package unpacked for one velmora-tool command: into a temporary folder removed
// afterwards, or a folder given as it is. Problems are printed to standard error.

#include <filesystem>
#include <optional>
#include <string>

namespace velmora::tool {

class UnpackedSkin {
public:
    static std::optional<UnpackedSkin> open(std::filesystem::path const& package);
    UnpackedSkin(UnpackedSkin&& other) noexcept;
    UnpackedSkin& operator=(UnpackedSkin&&) = delete;
    ~UnpackedSkin();

    std::string folder() const;

private:
    UnpackedSkin() = default;
    std::filesystem::path m_folder;
    std::filesystem::path m_temporary;
};

} // namespace velmora::tool
