// velmora-tool language: the installation's language, the language file it selects and the
// user-interface texts the player would show.

#include "common/codepage.h"
#include "common/language.h"
#include "common/local_version.h"
#include "common/program_directory.h"
#include "tools/velmora-tool/command.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::tool {
namespace {

constexpr std::string_view usage = "language [--id IDENTIFIER] [--all] [DIRECTORY]";

// The whole text must be decimal digits: "0x409", "12a", "" and values past the range of uint32
// all give nullopt.
std::optional<std::uint32_t> parse_identifier(std::string_view text)
{
    std::uint32_t value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Line breaks inside a text are shown as "\r\n" so that one text stays on one line.
std::string one_line(std::string_view text)
{
    // For example, "a\r\nb" comes out as the six characters a\r\nb. The result is converted to
    // UTF-8 for the terminal.
    std::string result;
    for (char c : text) {
        if (c == '\r')
            result += "\\r";
        else if (c == '\n')
            result += "\\n";
        else
            result += c;
    }
    return common::to_utf8(result);
}

int run_language(std::span<char const* const> arguments)
{
    std::optional<std::uint32_t> identifier;
    bool all = false;
    std::optional<std::filesystem::path> directory;
    // "--id" as the last argument, a second directory or any other argument starting with '-'
    // falls through to the usage error.
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        std::string_view const argument = arguments[index];
        if (argument == "--all") {
            all = true;
        } else if (argument == "--id" && index + 1 < arguments.size()) {
            identifier = parse_identifier(arguments[++index]);
            if (!identifier)
                return usage_error(usage);
        } else if (!argument.starts_with('-') && !directory) {
            directory = argument;
        } else {
            return usage_error(usage);
        }
    }
    std::filesystem::path const folder = directory.value_or(common::program_directory());

    common::LanguageTable table;
    // --id takes the place of the identifier read from the installation's local version file.
    std::uint32_t const used = identifier.value_or(
        static_cast<std::uint32_t>(common::read_local_version(common::local_version_path(folder)).language_identifier));
    table.set_up_identifier(used);
    table.load(folder);

    std::error_code error;
    // The error_code overload makes an unreadable folder count as an absent file instead of
    // throwing.
    bool const file_present = std::filesystem::is_regular_file(folder / table.file_name(), error);
    int from_file = 0;
    // Each text is compared with its built-in default converted from UTF-8, so a file text equal
    // to its default is not counted.
    for (int index = 0; index < common::language_text_count; ++index)
        if (table.text(index) != common::from_utf8(common::LanguageTable::default_text(index)))
            ++from_file;
    // An identifier missing from the table gives an empty name, which is printed as "not in the
    // table".
    std::string_view const name = common::islang_name(used);
    std::printf("directory       %s\nidentifier      %u (%s)\nlanguage file   %s (%s)\ntexts           %d of %d "
                "differ from the built-in defaults\n",
        folder.c_str(), used, name.empty() ? "not in the table" : std::string(name).c_str(), table.file_name().c_str(),
        file_present ? "present" : "absent: built-in defaults", from_file, common::language_text_count);
    // Each line shows the index in 3 columns and the key padded to 45. The key is a string_view
    // that need not end in a NUL, so its size is passed as the precision.
    if (all)
        for (int index = 0; index < common::language_text_count; ++index)
            std::printf("%3d %-45.*s %s\n", index, static_cast<int>(common::LanguageTable::key(index).size()),
                common::LanguageTable::key(index).data(), one_line(table.text(index)).c_str());
    return 0;
}

} // namespace

VELMORA_TOOL_COMMAND(language, "language [--id IDENTIFIER] [--all] [DIRECTORY]",
    "shows the installation's language, its language file and (with --all) every text", run_language);

} // namespace velmora::tool
