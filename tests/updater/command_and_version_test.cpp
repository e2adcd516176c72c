// The update command string in both readings, the two version comparisons and the language
// name derived from the installation's language identifier.

#include "common/codepage.h"
#include "common/local_version_record.h"
#include "common/update_command.h"
#include "common/version_text.h"

#include <gtest/gtest.h>

namespace velmora::common {
namespace {

// The two readings of one string differ only in the version file name: the updater cuts it at
// "$$", while the update check keeps everything after the first "##".
struct CommandCase {
    char const* text;
    bool for_us;
    char const* url;
    char const* updater_version_file; // the updater's reading
    char const* check_version_file; // the update check's reading
};

TEST(UpdateCommand, BothReadingsOfTheString)
{
    // The rows cover the identifier matched without regard to case, a missing "##" giving both
    // readings one default file name, an empty name after "##" and an empty URL before "@@". The
    // strings not for us have no "@@", a different identifier, or a space before "##".
    CommandCase const cases[] = {
        { "http://h/Velmora/Velmora.xml@@plovite Auto Updater##Verstamp.dll$$3", true, "http://h/Velmora/Velmora.xml",
            "Verstamp.dll", "Verstamp.dll$$3" },
        { "http://h/Velmora/Velmora.xml@@plovite Auto Updater##Verstamp.dll", true, "http://h/Velmora/Velmora.xml",
            "Verstamp.dll", "Verstamp.dll" },
        { "http://h/m.xml@@plovite auto updater", true, "http://h/m.xml", "TQSVersion.dll", "TQSVersion.dll" },
        { "http://h/m.xml@@PLOVITE AUTO UPDATER##", true, "http://h/m.xml", "", "" },
        { "@@plovite Auto Updater##v.ini", true, "", "v.ini", "v.ini" },
        // The first "##" ends the identifier; "@@" is looked for before it only.
        { "http://h/m.xml@@plovite Auto Updater##a##b$$c$$d", true, "http://h/m.xml", "a##b", "a##b$$c$$d" },
        { "http://h/m.xml##Verstamp.dll", false, "", "", "" },
        { "http://h/m.xml@@someone else##Verstamp.dll", false, "", "", "" },
        { "http://h/m.xml@@plovite Auto Updater ##Verstamp.dll", false, "", "", "" },
        { "", false, "", "", "" },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.text);
        auto const updater = parse_updater_command(row.text);
        auto const check = parse_check_command(row.text);
        // Both readings must agree on whether the string is ours before their fields are compared.
        ASSERT_EQ(updater.has_value(), row.for_us);
        ASSERT_EQ(check.has_value(), row.for_us);
        if (!row.for_us)
            continue;
        EXPECT_EQ(updater->manifest_url, row.url);
        EXPECT_EQ(updater->version_file_name, row.updater_version_file);
        EXPECT_EQ(check->manifest_url, row.url);
        EXPECT_EQ(check->version_file_name, row.check_version_file);
    }
}

TEST(UpdateCommand, DelimitersInsideDoubleByteCharactersAreNotDelimiters)
{
    // The code page is process-wide, so it is set back to UTF-8 straight after parsing, before any
    // ASSERT that could return early and leave CP949 active for later tests.
    set_active_code_page(CodePage::Cp949);
    // 0x81 0x40 is one CP949 character whose trail byte is '@'.
    std::string const text = std::string("http://h/m\x81@@@plovite Auto Updater##v.ini");
    auto const command = parse_updater_command(text);
    set_active_code_page(CodePage::Utf8);
    ASSERT_TRUE(command);
    // Under CP949, 0x81 and the first '@' form one character, so the delimiter is the next two
    // '@', and the URL ends with that trail byte.
    EXPECT_EQ(command->manifest_url, "http://h/m\x81@");
}

struct VersionCase {
    char const* server;
    char const* local;
    bool newer;
};

TEST(VersionText, InstallationAgainstServerRemovesSeparators)
{
    VersionCase const cases[] = {
        { "1,0,0,6", "1.0.0.5", true },
        { "1,0,0,5", "1.0.0.5", false },
        { "1.0.0.6", "1.0.0.5", false }, // "1.0.0.6" against "1005": the dots stay on the server side
        { "1,0,1,0", "1.0.0.9", true },
        { "2,0,0,0", "10.0.0.0", true }, // text, not numbers
        { "1,0,0,6", "", true },
        { "", "1.0.0.5", false },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(std::string(row.server) + " vs " + row.local);
        EXPECT_EQ(server_version_is_newer(row.server, row.local), row.newer);
    }
}

TEST(VersionText, FileAgainstServerNormalisesToDots)
{
    // The commas of the server version become dots before a text comparison. Equal strings are
    // never newer, and an empty server version loses.
    VersionCase const cases[] = {
        { "1,0,10,0", "1.0.9.0", false }, // "1.0.10.0" < "1.0.9.0" at the fifth character
        { "1,0,0,6", "1.0.0.5", true },
        { "1.0.0.6", "1.0.0.5", true },
        { "1,0,0,5", "1,0,0,5", false },
        { "1,0,0,5", "1.0.0.5", false },
        { "", "0.0.0.0", false },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(std::string(row.server) + " vs " + row.local);
        EXPECT_EQ(file_version_is_newer(row.server, row.local), row.newer);
    }
}

TEST(UpdateLanguageName, IslangNameWithoutItsPrefix)
{
    // Identifiers map to upper-case names. 0 gives "ALL", and an unknown or negative identifier
    // gives an empty string.
    EXPECT_EQ(update_language_name(18), "KOREAN");
    EXPECT_EQ(update_language_name(1042), "KOREAN_STANDARD");
    EXPECT_EQ(update_language_name(1033), "ENGLISH_UNITEDSTATES");
    EXPECT_EQ(update_language_name(0), "ALL");
    EXPECT_EQ(update_language_name(23), "");
    EXPECT_EQ(update_language_name(-1), "");
}

} // namespace
} // namespace velmora::common
