#pragma once
// A home of the player's own for a real-window test: under `directory`, the folders config,
// run (private to the user, as XDG_RUNTIME_DIR must be), cache, data and the test's `extra`
// ones, made afresh; and the environment that points `velmora` at them, with the null audio
// sink, the X display, and the shared block and trace file the test names.

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace velmora::test {

inline std::vector<std::string> make_player_home(std::filesystem::path const& directory, std::string const& block_name,
    std::initializer_list<char const*> extra = {})
{
    std::filesystem::remove_all(directory);
    for (auto const* folder : { "config", "run", "cache", "data" })
        std::filesystem::create_directories(directory / folder);
    for (auto const* folder : extra)
        std::filesystem::create_directories(directory / folder);
    std::filesystem::permissions(directory / "run", std::filesystem::perms::owner_all);
    char const* const display = std::getenv("DISPLAY");
    char const* const path = std::getenv("PATH");
    return {
        "VELMORA_AUDIO=null",
        "QT_QPA_PLATFORM=xcb",
        "VELMORA_CONFIG_DIR=" + (directory / "config").string(),
        "XDG_RUNTIME_DIR=" + (directory / "run").string(),
        "XDG_CACHE_HOME=" + (directory / "cache").string(),
        "XDG_DATA_HOME=" + (directory / "data").string(),
        "VELMORA_SHARED_BLOCK=" + block_name,
        "VELMORA_TRACE=" + (directory / "trace.log").string(),
        "DISPLAY=" + std::string(display ? display : ""),
        "HOME=" + directory.string(),
        "PATH=" + std::string(path ? path : "/usr/bin:/bin"),
    };
}

} // namespace velmora::test
