/*
 * Reads and writes the local version file through ProfileFile. read_local_version pulls its three
 * entries, each with a default. write_local_version_entries loads the whole file, changes two
 * entries and saves it, so that every other line survives.
 */
#include "common/local_version.h"

#include "common/profile.h"

namespace velmora::common {

namespace {

// "Version"/"Last" and "EXCUTE"/"Run" are read through 50-byte buffers.
constexpr std::size_t entry_buffer_size = 50;

} // namespace

LocalVersion read_local_version(std::filesystem::path const& file)
{
    auto const profile = ProfileFile::load(file);
    LocalVersion result;
    // A missing entry reads as "0", which has_version treats as unreadable.
    result.version = profile.read_string("Version", "Last", "0", entry_buffer_size);
    result.execute_file = profile.read_string("EXCUTE", "Run", "", entry_buffer_size);
    result.language_identifier = profile.read_int("LANG", "Lang", 0);
    return result;
}

std::filesystem::path local_version_path(std::filesystem::path const& directory)
{
    return directory / local_version_file_name;
}

bool write_local_version_entries(
    std::filesystem::path const& file, std::int32_t language_identifier, std::string_view execute_file)
{
    // Loading before writing is what keeps the other sections; only the save can report failure.
    auto profile = ProfileFile::load(file);
    profile.write_int("LANG", "Lang", language_identifier);
    profile.write_string("EXCUTE", "Run", execute_file);
    return profile.save();
}

} // namespace velmora::common
