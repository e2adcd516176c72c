/*
 * Turns manifest texts into paths in the installation and names the updater's working files.
 * resolve_target checks a target lexically, then again after following the symbolic links of its
 * folders, and refuses it with a trace if it leaves the installation or names a working file.
 * temporary_paths gives each entry its own download file, and backup_path names the copy made
 * before a file is replaced.
 */
#include "updater/update_paths.h"

#include "common/codepage.h"
#include "common/trace.h"
#include "common/version_text.h"

#include <algorithm>
#include <string>

namespace velmora::updater {

namespace {

std::optional<std::filesystem::path> refuse(std::string_view target, char const* reason)
{
    common::trace("업데이트 대상을 설치 폴더 밖에 쓸 수 없습니다..(%s) 리스트에서 삭제..[%.*s]", reason,
        static_cast<int>(target.size()), target.data());
    return std::nullopt;
}

bool is_working_file(std::filesystem::path const& path)
{
    auto const name = path.filename().string();
    // Only the file name's ending is tested, so both "a.dll.upf" and "x.lfbak" count as working
    // files.
    return name.ends_with(temporary_suffix) || name.ends_with(backup_suffix) || name.ends_with(restore_copy_suffix)
        || name == journal_file_name;
}

// "/opt/velmora/" -> "/opt/velmora", so that paths below it compare element by element.
std::filesystem::path without_trailing_separator(std::filesystem::path const& directory)
{
    auto normal = directory.lexically_normal();
    // A path ending in a separator has no file name after normalising. Taking its parent drops
    // that empty last element.
    if (!normal.has_filename() && normal.has_parent_path())
        normal = normal.parent_path();
    return normal;
}

// Where a path really leads once every symbolic link of its folders is followed. The last
// component is left as it is: a target that is itself a link is replaced, never written through.
std::optional<std::filesystem::path> real_location(std::filesystem::path const& path)
{
    std::error_code error;
    // weakly_canonical resolves the part of the folder that exists and keeps the rest lexically,
    // so a folder not yet made still resolves.
    auto folder = std::filesystem::weakly_canonical(path.parent_path(), error);
    if (error)
        return std::nullopt;
    return folder / path.filename();
}

} // namespace

bool lies_inside(std::filesystem::path const& path, std::filesystem::path const& directory)
{
    auto const relative = path.lexically_normal().lexically_relative(without_trailing_separator(directory));
    // An empty result means the two paths share no common root, and "." means the directory
    // itself; neither lies inside. Example: "/opt/v/../w/a" against "/opt/v" gives "../w/a", which
    // is refused.
    if (relative.empty() || relative == ".")
        return false;
    return *relative.begin() != "..";
}

std::optional<std::filesystem::path> resolve_target(
    std::filesystem::path const& base_directory, std::string_view target)
{
    auto const last_slash = common::find_last_character(target, '/');
    if (last_slash != std::string_view::npos) {
        // Targets holding a "/" are first checked for a SYSDIR folder and for a drive form such as
        // "C:/".
        if (target.substr(0, last_slash) == "SYSDIR")
            return refuse(target, "system directory");
        if (common::find_text(target, ":/") != std::string_view::npos)
            return refuse(target, "absolute path");
    }
    // Backslashes separate folders in targets written for every platform.
    std::string const relative = common::to_fs_path(common::replace_character(target, '\\', '/')).string();
    auto const base = without_trailing_separator(base_directory);
    // Base and target are joined as text and then normalised. Base "/opt/v" with target
    // "Skins\..\a.dll" gives "/opt/v/a.dll", while "..\..\x" gives "/x" and fails lies_inside.
    auto const path = std::filesystem::path(base.string() + "/" + relative).lexically_normal();
    if (!path.has_filename())
        return refuse(target, "no file name");
    if (!lies_inside(path, base))
        return refuse(target, "outside the installation");
    // A folder of the installation may be a symbolic link to another place on the disk.
    std::error_code error;
    auto const real_base = std::filesystem::weakly_canonical(base, error);
    auto const real_path = real_location(path);
    // The real target must lie below the real installation folder, so a folder link that points
    // elsewhere refuses every target behind it.
    if (error || !real_path || !lies_inside(*real_path, real_base))
        return refuse(target, "through a symbolic link out of the installation");
    if (is_working_file(path))
        return refuse(target, "a working file of the updater");
    return path;
}

std::filesystem::path temporary_path(std::filesystem::path const& base_directory, std::string_view url)
{
    auto start = common::find_last_character(url, '/');
    if (start == std::string_view::npos)
        start = common::find_last_character(url, '\\');
    // A URL without any separator is used whole as the name.
    std::string_view const name = start == std::string_view::npos ? url : url.substr(start + 1);
    return base_directory / common::to_fs_path(std::string(name) + std::string(temporary_suffix));
}

std::vector<std::filesystem::path> temporary_paths(UpdateList const& list)
{
    std::vector<std::filesystem::path> paths;
    paths.reserve(list.size());
    for (std::size_t index = 0; index < list.size(); ++index) {
        // A missing URL yields a file named ".upf" alone.
        auto path = temporary_path(list.base_directory, list.entries[index].url.value_or(""));
        if (std::ranges::find(paths, path) != paths.end()) {
            auto unique = path;
            // Example: two URLs ending in "a.dll" at indexes 0 and 3. The second one has ".upf"
            // dropped to give "a.dll", then becomes "a.dll-3.upf".
            unique.replace_extension();
            path = unique.string() + "-" + std::to_string(index) + std::string(temporary_suffix);
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

std::filesystem::path backup_path(std::filesystem::path const& target)
{
    return target.string() + std::string(backup_suffix);
}

} // namespace velmora::updater
