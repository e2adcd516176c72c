#include "common/local_version_record.h"

#include "common/language.h"
#include "common/profile.h"
#include "common/trace.h"

namespace velmora::common {

namespace {

// "Version"/"Last" and "EXCUTE"/"Run" are read through 50-byte buffers.
constexpr std::size_t version_entry_buffer = 50;

} // namespace

std::string update_language_name(std::int32_t language_identifier)
{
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
    auto const file = ProfileFile::load(record.version_file());
    bool const traced = load_trace == LoadTrace::Traced;

    record.local_version = file.read_string("Version", "Last", "0", version_entry_buffer);
    if (record.local_version == "0") {
        if (traced)
            trace("@@@@@   Local File Version Read Fail   @@@@@");
        return false;
    }
    record.execute_file = file.read_string("EXCUTE", "Run", "", version_entry_buffer);
    if (record.execute_file.empty()) {
        if (traced)
            trace("@@@@@   Excute File Read Fial   @@@@@");
        return false;
    }
    record.language_identifier = file.read_int("LANG", "Lang", 0);
    record.language_name = update_language_name(record.language_identifier);
    return true;
}

} // namespace velmora::common
