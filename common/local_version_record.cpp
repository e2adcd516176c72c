/*
 * Fills a LocalVersionRecord from the local version file and turns language identifiers into the
 * names used to filter update files. load_local_version sets the file name and directory first,
 * then copies the entries in order and stops at the first unusable one.
 */
#include "common/local_version_record.h"

#include "common/language.h"
#include "common/local_version.h"
#include "common/trace.h"

namespace velmora::common {

std::string update_language_name(std::int32_t language_identifier)
{
    // Example: 18 gives "ISLANG_KOREAN", then "KOREAN". A name without the prefix is returned
    // unchanged.
    std::string_view name = islang_name(static_cast<std::uint32_t>(language_identifier));
    constexpr std::string_view prefix = "ISLANG_";
    if (name.starts_with(prefix))
        name.remove_prefix(prefix.size());
    return std::string(name);
}

bool load_local_version(LocalVersionRecord& record, std::filesystem::path const& directory,
    std::string const& version_file_name, LoadTrace load_trace)
{
    record.version_file_name = version_file_name;
    record.directory = directory;
    // This has to follow the two assignments above, because version_file() joins record.directory
    // and record.version_file_name.
    auto const local = read_local_version(record.version_file());
    bool const traced = load_trace == LoadTrace::Traced;

    // The version is stored even when it is "0". Fields after a failure keep their earlier values.
    record.local_version = local.version;
    if (!local.has_version()) {
        if (traced)
            trace("@@@@@   Local File Version Read Fail   @@@@@");
        return false;
    }
    record.execute_file = local.execute_file;
    if (!local.has_execute_file()) {
        if (traced)
            trace("@@@@@   Excute File Read Fial   @@@@@");
        return false;
    }
    record.language_identifier = local.language_identifier;
    record.language_name = update_language_name(record.language_identifier);
    return true;
}

} // namespace velmora::common
