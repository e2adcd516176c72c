/*
 * Splits an update command string at its "##" and "@@" markers. The two public readings share one
 * parser and differ only in where the version file name ends and in whether each refusal is
 * traced.
 */
#include "common/update_command.h"

#include "common/codepage.h"
#include "common/trace.h"

#include <algorithm>

namespace velmora::common {

namespace {

enum class VersionFileEnd {
    AtDollars,
    WholeTail,
};

std::optional<UpdateCommand> parse(std::string_view command, VersionFileEnd end, bool traced)
{
    auto const note = [traced](char const* line) {
        if (traced)
            trace("%s", line);
    };
    if (command.empty()) {
        note("lpCmdLine is Empty");
        return std::nullopt;
    }

    UpdateCommand result;
    std::string_view rest = command;
    auto const hashes = find_text(command, "##");
    if (hashes == std::string_view::npos) {
        note("Version 인식자를 찾을 수 없습니다...Default 인식자를 사용합니다..");
        // Without "##" the whole command holds the URL and the identifier, and the default version
        // file name is used.
        result.version_file_name = default_version_file_name;
    } else {
        std::string_view name = command.substr(hashes + 2);
        if (end == VersionFileEnd::AtDollars)
            name = name.substr(0, std::min(name.size(), find_text(name, "$$")));
        result.version_file_name = name;
        // Only the text before "##" is searched for "@@" below.
        rest = command.substr(0, hashes);
    }

    auto const ats = find_text(rest, "@@");
    if (ats == std::string_view::npos) {
        note("xml 인식자를 찾을 수 없습니다..");
        return std::nullopt;
    }
    result.manifest_url = rest.substr(0, ats);
    result.identifier = rest.substr(ats + 2);
    // The identifier must equal the constant once upper-cased: "plovite Auto Updater" passes, and
    // any extra text after it fails.
    if (to_upper(result.identifier) != update_identifier) {
        note("Command Line이 규약한 내용과 틀립니다..");
        return std::nullopt;
    }
    return result;
}

} // namespace

std::optional<UpdateCommand> parse_updater_command(std::string_view command)
{
    return parse(command, VersionFileEnd::AtDollars, true);
}

std::optional<UpdateCommand> parse_check_command(std::string_view command)
{
    return parse(command, VersionFileEnd::WholeTail, false);
}

} // namespace velmora::common
