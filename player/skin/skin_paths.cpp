/*
 * Converts separators in code-page text and resolves skin-relative paths on case-sensitive file
 * systems. to_slashes is the shared first step: climbs_out and find_ignoring_case split on "/"
 * only after it.
 */
#include "player/skin/skin_paths.h"

#include "common/codepage.h"

#include <system_error>

namespace velmora::skin {

std::string to_slashes(std::string_view text)
{
    std::string result(text);
    for (std::size_t at = 0; at < result.size();) {
        // Only a one-byte '\' is changed, so a '\' byte that common::character_length counts as
        // part of a longer character stays as it is. A length of 0 advances by one byte, so the
        // loop always ends.
        std::size_t length = common::character_length(result, at);
        if (length == 1 && result[at] == '\\')
            result[at] = '/';
        at += length == 0 ? 1 : length;
    }
    return result;
}

bool climbs_out(std::string_view path)
{
    std::string slashed = to_slashes(path);
    std::string_view rest = slashed;
    while (!rest.empty()) {
        auto slash = rest.find('/');
        auto component = rest.substr(0, slash);
        // Only whole components count: "a\..\b" is true, while "..x" and "a..b" are not.
        if (component == "..")
            return true;
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return false;
}

std::filesystem::path find_ignoring_case(std::filesystem::path const& base, std::string_view relative)
{
    std::string slashed = to_slashes(relative);
    // relative_path drops any leading root, so an absolute name is still looked for below base.
    std::filesystem::path wanted = base / to_fs_path(slashed).relative_path();
    std::error_code error;
    // The exact name is tried first; the case-insensitive walk runs only when it is absent.
    if (std::filesystem::exists(wanted, error))
        return wanted;
    std::filesystem::path found = base;
    for (auto const& component : to_fs_path(slashed).relative_path()) {
        if (component.empty())
            continue;
        std::filesystem::path match;
        // Each component is matched by scanning the current directory; when several entries differ
        // only in case, the first in iteration order wins.
        for (auto const& entry : std::filesystem::directory_iterator(found, error)) {
            if (common::equals_ignoring_case(entry.path().filename().string(), component.string())) {
                match = entry.path();
                break;
            }
        }
        // Any component without a match gives up the walk and returns the exact path, which does
        // not exist.
        if (match.empty())
            return wanted;
        found = match;
    }
    return found;
}

} // namespace velmora::skin
