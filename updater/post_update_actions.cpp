/*
 * Runs the after-update steps in a fixed order. The news and registry steps run only when a
 * downloaded file's name contains a marker; removing the default skin happens on every call. Each
 * step reports success through its own flag in PostUpdateResult, and a flag stays false when its
 * step is skipped or fails.
 */
#include "updater/post_update_actions.h"

#include "common/trace.h"

#include <algorithm>

namespace velmora::updater {

namespace fs = std::filesystem;

namespace {

bool any_named(std::vector<fs::path> const& downloaded, std::string_view part)
{
    // Matches a substring of the file name, so "old_news.dnf" also triggers the news step.
    return std::ranges::any_of(
        downloaded, [&](fs::path const& path) { return path.filename().string().find(part) != std::string::npos; });
}

bool is_file(fs::path const& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

} // namespace

PostUpdateResult run_post_update_actions(PostUpdateSetup const& setup, std::vector<fs::path> const& downloaded)
{
    PostUpdateResult result;
    if (any_named(downloaded, "news.dnf")) {
        common::trace("Open news.txt\r\n");
        auto const news = setup.program_directory / "news.txt";
        // A missing file or a null launcher skips the step silently.
        if (is_file(news) && setup.launcher)
            result.news_opened = setup.launcher->open_document(news, setup.program_directory);
    }
    if (any_named(downloaded, "initReg.dnf")) {
        common::trace("Open iniReg.reg\r\n");
        auto const registry_file = setup.program_directory / "initReg.reg";
        if (is_file(registry_file) && setup.import_registry) {
            common::trace("InitReg(\"%s\", %s ))\r\n", registry_file.c_str(), setup.program_directory.c_str());
            // An import that writes no values counts as not imported.
            result.registry_imported = setup.import_registry(registry_file) > 0;
        }
    }
    auto const default_skin = setup.library_directory / "Skins" / "Default.tavio";
    if (is_file(default_skin)) {
        common::trace(" Defualt Skin(%s) 파일을 삭제한다.....\r\n", default_skin.c_str());
        std::error_code error;
        result.default_skin_removed = fs::remove(default_skin, error);
    }
    return result;
}

} // namespace velmora::updater
