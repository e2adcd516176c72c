/*
 * Decides what an updater run must do, in the order decide() enforces: parse the command, load the
 * local version record and the updater library's file version, load the manifest, check whether
 * the updater itself must be replaced, then compare versions and build the list. Outcomes that
 * need no action return a Decision. A manifest problem or a due self-update leaves by throwing
 * CUpdateException. The self-update case first rewrites the update list to the single updater
 * entry, so only that entry remains in the list.
 */
#include "updater/update_decision.h"

#include "common/codepage.h"
#include "common/trace.h"
#include "common/update_command.h"
#include "common/version_text.h"
#include "updater/file_policy.h"
#include "updater/file_version.h"
#include "updater/update_exception.h"
#include "updater/update_paths.h"

namespace velmora::updater {

namespace {

constexpr char const* hash_line = "##########################################";

} // namespace

UpdateDecision::UpdateDecision(std::filesystem::path program_directory, FetchLimits limits)
    : m_program_directory(std::move(program_directory))
    , m_limits(limits)
{ }

bool UpdateDecision::load_record(std::string const& version_file_name)
{
    if (!common::load_local_version(m_record, m_program_directory, version_file_name))
        return false;
    // An updater library without a readable file version is recorded as "0" instead of failing the
    // load.
    auto const version = read_file_version(m_program_directory / updater_library_name);
    m_record.updater_version = version ? version->text() : "0";
    common::trace("%s", hash_line);
    common::trace("## Local Version = %s", m_record.local_version.c_str());
    common::trace("## DllVersion = %s", m_record.updater_version.c_str());
    common::trace("## Language = %s", m_record.language_name.c_str());
    common::trace("## ExecuteFile = %s", m_record.execute_file.c_str());
    common::trace("%s", hash_line);
    return true;
}

void UpdateDecision::check_self_update()
{
    auto entry = m_manifest.self_updater();
    if (!entry) {
        common::trace("Uplift의 서버 버젼 정보를 읽어 오는데 실패 하였습니다..");
        throw CUpdateException(UpdateListUnreadable);
    }
    // The updater's entry must carry the version policy, compared case-insensitively; any other
    // policy makes the manifest unusable.
    if (common::to_upper(entry->policy.value_or("")) != "VERSION")
        throw CUpdateException(UpdateListUnreadable);
    auto const server = entry->policy_value.value_or("");
    if (!common::server_version_is_newer(server, m_record.updater_version))
        return;
    // The updater replaces itself only from an entry that says where from and where to.
    if (!entry->url || !entry->target || !resolve_target(m_record.directory, *entry->target)) {
        common::trace("Uplift의 서버 버젼 정보를 읽어 오는데 실패 하였습니다..");
        throw CUpdateException(UpdateListUnreadable);
    }
    m_record.updater_version = common::replace_character(server, ',', '.');
    auto& list = m_manifest.update_list();
    list.entries.clear();
    list.entries.push_back(std::move(*entry));
    list.base_directory = m_record.directory;
    // Throwing ends decide() here, before the installation's own version is compared or any list
    // is built.
    throw CUpdateException(SelfUpdateNeeded);
}

Decision UpdateDecision::decide(std::string_view command_text)
{
    auto const command = common::parse_updater_command(command_text);
    if (!command)
        return Decision::NotForUs;
    m_record.manifest_url = command->manifest_url;
    if (!load_record(command->version_file_name))
        return Decision::NoUpdateNeeded;

    m_manifest.load(m_record.manifest_url, m_limits);
    // The self-update check comes before the main version comparison, so a newer updater is
    // handled even when the installation is current.
    check_self_update();
    m_manifest.read_last_version();

    auto& list = m_manifest.update_list();
    list.base_directory = m_record.directory;
    if (!common::server_version_is_newer(list.server_version, m_record.local_version)) {
        common::trace("업데이트 할 필요 없음...");
        return Decision::NoUpdateNeeded;
    }
    common::trace("%s", hash_line);
    common::trace("업데이트 함....");
    common::trace("%s", hash_line);
    // A list that cannot be built for the installation's language is treated as a manifest error,
    // not as "no update".
    if (!m_manifest.build_update_list(m_record.language_name))
        throw CUpdateException(UpdateListUnreadable);
    apply_policies(list);
    return Decision::UpdateNeeded;
}

} // namespace velmora::updater
