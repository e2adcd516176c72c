/*
 * Filters an update list by each entry's policy, keeping only the entries to download. keep drops
 * entries whose target does not resolve, then dispatches on the upper-cased policy. ALWAYS keeps
 * the entry, SIZE and VERSION compare the local file with the policy value, and EXIST keeps it
 * only when the file is missing. Any other policy drops the entry. Missing-file and error cases
 * defer to the entry's NoFile and Exception rules, which keep only when they say DOWNLOAD in any
 * letter case.
 */
#include "updater/file_policy.h"

#include "common/codepage.h"
#include "common/trace.h"
#include "common/version_text.h"
#include "updater/file_version.h"
#include "updater/update_paths.h"

#include <limits>

namespace velmora::updater {

namespace {

constexpr char const* hash_line = "##########################################";

bool says_download(std::optional<std::string> const& rule)
{
    return rule && common::to_upper(*rule) == "DOWNLOAD";
}

bool keep_by_size(UpdateFileEntry const& entry, std::filesystem::path const& local, char const* target)
{
    std::error_code error;
    auto const size = std::filesystem::file_size(local, error);
    if (error) {
        common::trace("Local파일의 사이즈를 알아오지 못했습니다..[%s]", target);
        common::trace("없는 파일 일거라 추청됨... NoFile을 비교한다..");
        if (says_download(entry.no_file)) {
            common::trace("파일이 없을때 업데이트 하는 정책이다..");
            return true;
        }
        common::trace("파일이 없을때 업데이트 하지 않는다..리스트에서 삭제..");
        return false;
    }
    // The policy value goes through leading_number, so "1024 bytes" compares as 1024 and an empty
    // or non-numeric value as 0. Any difference keeps the entry, including a larger local file.
    if (static_cast<long long>(size) != leading_number(entry.policy_value.value_or("")))
        return true;
    common::trace("Server와 Local의 사이즈가 같습니다..[%s]", target);
    return false;
}

bool keep_by_version(UpdateFileEntry const& entry, std::filesystem::path const& local, char const* target)
{
    auto const local_version = local_version_text(local);
    if (local_version == "NoFile") {
        if (says_download(entry.no_file)) {
            common::trace("파일이 없을때 업데이트 하는 정책이다..");
            return true;
        }
        common::trace("파일이 없을때 업데이트 하지 않는다..리스트에서 삭제..");
        return false;
    }
    if (local_version.find("ERROR") != std::string::npos) {
        if (says_download(entry.exception)) {
            common::trace("잘못된 정책이지만 예외상황 처리에 따라서 업데이트 합니다..");
            return true;
        }
        common::trace("%s", hash_line);
        common::trace("잘못된 정책입니다.. 예외상황을 확인함..[%s]", target);
        common::trace("%s", hash_line);
        return false;
    }
    // Keeps only when file_version_is_newer finds the server's version newer; an older server
    // version drops the entry just as an equal one does.
    if (common::file_version_is_newer(entry.policy_value.value_or(""), local_version))
        return true;
    common::trace("Server와 Local의 버젼이 같습니다..[%s]", target);
    return false;
}

bool keep(UpdateFileEntry const& entry, std::filesystem::path const& base_directory)
{
    auto const local = resolve_target(base_directory, entry.target.value_or(""));
    if (!local)
        return false;
    auto const policy = common::to_upper(entry.policy.value_or(""));
    char const* target = entry.target ? entry.target->c_str() : "";
    if (policy == "ALWAYS")
        return true;
    if (policy == "SIZE")
        return keep_by_size(entry, *local, target);
    if (policy == "VERSION")
        return keep_by_version(entry, *local, target);
    if (policy == "EXIST") {
        std::error_code error;
        if (!std::filesystem::exists(*local, error))
            return true;
        common::trace("Local에 이미 파일이 있습니다..[%s]", target);
        return false;
    }
    return false;
}

void trace_list(UpdateList const& list)
{
    auto const field = [](std::optional<std::string> const& text) { return text ? text->c_str() : ""; };
    for (auto const& entry : list.entries) {
        common::trace("<FileName>\r\n");
        common::trace("\t<Language>%s</Language>\r\n", field(entry.language));
        common::trace("\t<FilePolicy>%s</FilePolicy>\r\n", field(entry.policy));
        common::trace("\t<PolicyValue>%s</PolicyValue>\r\n", field(entry.policy_value));
        common::trace("\t<Url>%s</Url>\r\n", field(entry.url));
        common::trace("\t<Target>%s</Target>\r\n", field(entry.target));
        common::trace("</FileName>\r\n");
    }
}

} // namespace

long long leading_number(std::string_view text)
{
    std::size_t at = 0;
    // Skips the same whitespace as isspace in the C locale: space, and tab through carriage
    // return.
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    // The limit keeps value * 10 + 9 from overflowing. Past it the result saturates at the type's
    // minimum or maximum, a little before the exact overflow point. For example, "12abc" gives 12
    // and "-7" gives -7.
    constexpr long long limit = std::numeric_limits<long long>::max() / 10 - 9;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (value > limit)
            return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
        value = value * 10 + (text[at] - '0');
    }
    return negative ? -value : value;
}

void apply_policies(UpdateList& list)
{
    std::vector<UpdateFileEntry> kept;
    // Kept entries are moved out, so the original entries stay moved-from until the vector is
    // replaced on the next line.
    for (auto& entry : list.entries)
        if (keep(entry, list.base_directory))
            kept.push_back(std::move(entry));
    list.entries = std::move(kept);
    trace_list(list);
}

} // namespace velmora::updater
