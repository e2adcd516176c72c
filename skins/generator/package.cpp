/*
 * Writes every regular file under a folder into a zip package, in sorted path order, with names
 * relative to the folder and one fixed modification time. The archive is built under a ".part"
 * name and renamed over the package only after libzip has closed it without error, so a failed run
 * leaves the package path as it was.
 */
#include "skins/generator/package.h"

#include <algorithm>
#include <vector>
#include <zip.h>

namespace velmora::skins {

std::expected<void, std::string> pack_folder(std::filesystem::path const& folder, std::filesystem::path const& package)
{
    std::vector<std::filesystem::path> files;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // Sorting fixes the entry order, which directory iteration alone does not promise, so two runs
    // over the same folder add entries identically.
    std::ranges::sort(files);

    std::filesystem::create_directories(package.parent_path());
    auto temporary = package;
    temporary += ".part";
    int error = 0;
    zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return std::unexpected("cannot create " + temporary.string());
    constexpr time_t build_time = 1735689600; // 2025-01-01, for reproducible packages
    for (auto const& file : files) {
        // generic_string gives "/" separators on every platform, so a file "skin\main\face.bmp"
        // below the folder is stored as "main/face.bmp".
        std::string name = std::filesystem::relative(file, folder).generic_string();
        zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
        zip_int64_t index
            = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            // zip_file_add did not take the source on failure, so it was freed above; zip_discard
            // then drops the whole unfinished archive.
            zip_discard(archive);
            return std::unexpected("cannot add " + name + " to " + package.string());
        }
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), build_time, 0);
    }
    if (zip_close(archive) != 0) {
        std::string reason = zip_strerror(archive);
        zip_discard(archive);
        return std::unexpected("cannot write " + package.string() + ": " + reason);
    }
    std::filesystem::rename(temporary, package);
    return {};
}

} // namespace velmora::skins
