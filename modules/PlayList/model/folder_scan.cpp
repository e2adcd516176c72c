/*
 * Walks a folder tree using error codes instead of exceptions and collects regular files with
 * audio extensions, up to the limit, in walk order. It then sorts them by their lowercased UTF-8
 * path and converts each path to the active code page.
 */
#include "modules/PlayList/model/folder_scan.h"

#include "common/codepage.h"
#include "modules/PlayList/model/song_location.h"

#include <algorithm>

namespace velmora::playlist {

std::vector<std::string> audio_files_under(std::filesystem::path const& folder, std::size_t limit)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(
        folder, std::filesystem::directory_options::skip_permission_denied, error);
    // The limit stops the walk itself, so when a tree holds more files than the limit, directory
    // order decides which ones are kept.
    for (std::filesystem::recursive_directory_iterator end; !error && walk != end && found.size() < limit;
         walk.increment(error)) {
        std::error_code status_error;
        if (walk->is_regular_file(status_error) && has_audio_extension(walk->path().filename().string()))
            found.push_back(walk->path());
    }
    std::vector<std::pair<std::string, std::filesystem::path const*>> keyed;
    keyed.reserve(found.size());
    for (auto const& path : found)
        keyed.emplace_back(common::to_lower(path.string(), common::CodePage::Utf8), &path);
    std::ranges::sort(keyed);
    std::vector<std::string> paths;
    paths.reserve(keyed.size());
    for (auto const& [key, path] : keyed)
        paths.push_back(from_fs_path(*path));
    return paths;
}

} // namespace velmora::playlist
