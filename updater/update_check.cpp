/*
 * Answers the start-up question in one pass: parse the check command, load the local version file
 * silently, fetch and parse the manifest, read its first <Version> and compare. Every failure
 * returns 0 rather than an error, so a caller cannot tell "no update" from "could not check". The
 * record is filled whenever a <Version> was found, even when no update is needed.
 */
#include "updater/update_check.h"

#include "common/local_version_record.h"
#include "common/trace.h"
#include "common/update_command.h"
#include "common/version_text.h"
#include "updater/manifest_document.h"
#include "updater/update_list.h"

namespace velmora::updater {

namespace {

void read_description(ManifestDocument const& document, char const* query, std::string& into)
{
    // A missing description leaves its field empty instead of failing the check.
    if (auto const node = document.first(query))
        into = element_text(node);
}

} // namespace

int check_for_update(std::string_view command_text, std::filesystem::path const& program_directory,
    FetchLimits const& limits, CheckRecord* result)
{
    auto const command = common::parse_check_command(command_text);
    if (!command)
        return 0;
    common::LocalVersionRecord local;
    local.manifest_url = command->manifest_url;
    if (!common::load_local_version(local, program_directory, command->version_file_name, common::LoadTrace::Silent))
        return 0;

    auto const text = fetch_text(local.manifest_url, limits);
    if (!text)
        return 0;
    auto const document = ManifestDocument::parse(*text);
    if (!document)
        return 0;
    auto const version = document->first("//Version");
    if (!version)
        return 0;

    CheckRecord record;
    record.server_version = element_text(version, server_version_limit);
    read_description(*document, "//Description[@Type='Information']", record.information);
    read_description(*document, "//Description[@Type='Reference']", record.reference);
    read_description(*document, "//Description[@Type='Copyright']", record.copyright);
    record.base_directory = program_directory;
    bool const newer = common::server_version_is_newer(record.server_version, local.local_version);
    // The record is moved only after the comparison, which still reads record.server_version.
    if (result)
        *result = std::move(record);
    if (!newer)
        return 0;
    common::trace(" $$$$$$$$$  업데이트 작업을 실제로 수행하는 위치이다. (여기서는 할 필요없고 TRUE 리턴하면 된다. "
                  "$$$$$$$$$$$$$$$ \r\n ");
    return 1;
}

} // namespace velmora::updater
