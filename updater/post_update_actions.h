#pragma once
// What an update does once its files are in place:
//
// - a download named "...news.dnf" asks for "news.txt" of the program directory to be opened
//   with the desktop's text viewer (xdg-open);
// - a download named "...initReg.dnf" asks for "initReg.reg" of the program directory to be
//   imported into the player's registry store;
// - "Skins/Default.tavio" beside the updater library is removed, so the player unpacks the
//   default skin of the new version.

#include "updater/launcher.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace velmora::updater {

struct PostUpdateSetup {
    std::filesystem::path program_directory;
    std::filesystem::path library_directory;
    Launcher* launcher { nullptr };
    // Imports a .reg file into the registry store; returns the number of values written.
    std::function<int(std::filesystem::path const&)> import_registry;
};

struct PostUpdateResult {
    bool news_opened { false };
    bool registry_imported { false };
    bool default_skin_removed { false };
};

PostUpdateResult run_post_update_actions(PostUpdateSetup const&, std::vector<std::filesystem::path> const& downloaded);

} // namespace velmora::updater
