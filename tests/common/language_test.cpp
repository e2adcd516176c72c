/*
 * Checks how numeric language identifiers become names, how LanguageTable resolves its message
 * texts, and how the local version file is read and rewritten. The static members key,
 * default_text and index_of look up the built-in table by index or key. An instance must get its
 * identifier first, through set_up_identifier or set_up(directory), which reads Lang from [LANG]
 * in Verstamp.dll. That identifier decides file_name, and load(directory) then reads [MSG] from
 * that file. text() returns a loaded value, else the default re-encoded for the active code page,
 * else missing_language_text for an index or key outside the table.
 */
#include "common/codepage.h"
#include "common/language.h"
#include "common/local_version.h"
#include "tests/common/scratch_directory.h"

#include <array>
#include <gtest/gtest.h>

namespace velmora::common {
namespace {

using test::ScratchDirectory;
using test::write_bytes;

// An identifier with no name, such as 23, 1047 or the largest uint32, yields an empty string
// rather than a fallback name.
TEST(Islang, NamesIdentifiers)
{
    struct Case {
        std::uint32_t identifier;
        std::string_view name;
    };
    std::array const cases {
        Case { 0, "ISLANG_ALL" },
        Case { 9, "ISLANG_ENGLISH" },
        Case { 18, "ISLANG_KOREAN" },
        Case { 1033, "ISLANG_ENGLISH_UNITEDSTATES" },
        Case { 1042, "ISLANG_KOREAN_STANDARD" },
        Case { 20490, "ISLANG_SPANISH_PUERTORICO" },
        Case { 23, "" },
        Case { 1047, "" },
        Case { 0xFFFFFFFF, "" },
    };
    // Streaming the identifier makes a failure report which case broke.
    for (auto const& c : cases)
        EXPECT_EQ(islang_name(c.identifier), c.name) << c.identifier;
}

// Lookups by index: an index past either end gives an empty key, while an unknown key gives -1
// from index_of.
TEST(LanguageTable, KeysAndDefaults)
{
    EXPECT_EQ(LanguageTable::key(0), "sz_lyric_marking_success");
    EXPECT_EQ(LanguageTable::key(5), "sz_no_lyric");
    EXPECT_EQ(LanguageTable::default_text(5), "no lyrics");
    EXPECT_EQ(LanguageTable::key(237), "sz_lyric_search_caption_general");
    EXPECT_EQ(LanguageTable::default_text(237), "Line");
    EXPECT_EQ(LanguageTable::default_text(206), "\xEA\xB6\x81\xEC\x84\x9C"); // the default desktop lyric face
    // Index 224 lies inside the table, yet its default text is empty.
    EXPECT_EQ(LanguageTable::default_text(224), "");
    // 238 is one past the last key used here, and -1 lies before the first; both give an empty key
    // instead of failing.
    EXPECT_EQ(LanguageTable::key(238), "");
    EXPECT_EQ(LanguageTable::key(-1), "");
    EXPECT_EQ(LanguageTable::index_of("sz_no_lyric"), 5);
    EXPECT_EQ(LanguageTable::index_of("SZ_MSG_BOX_DM_LOADFAIL"), 231);
    EXPECT_EQ(LanguageTable::index_of("sz_nothing"), -1);
    // If two indices shared one key, index_of could return only one of them, so the round trip
    // would fail for the other.
    for (int index = 0; index < language_text_count; ++index)
        EXPECT_EQ(LanguageTable::index_of(LanguageTable::key(index)), index); // keys are unique
}

// The file name is "VELMORA" followed by the language name and ".ini". The language name is the
// islang name without its "ISLANG" prefix, so 1042 gives "ISLANG_KOREAN_STANDARD", then
// "_KOREAN_STANDARD", then "VELMORA_KOREAN_STANDARD.ini". An identifier with no name leaves the
// language name empty, and the file name is then just "VELMORA" with no suffix.
TEST(LanguageTable, FileNameFollowsTheIdentifier)
{
    struct Case {
        std::uint32_t identifier;
        std::string_view file_name;
        std::string_view language_name;
    };
    std::array const cases {
        Case { 18, "VELMORA_KOREAN.ini", "_KOREAN" },
        Case { 9, "VELMORA_ENGLISH.ini", "_ENGLISH" },
        Case { 1033, "VELMORA_ENGLISH_UNITEDSTATES.ini", "_ENGLISH_UNITEDSTATES" },
        Case { 1042, "VELMORA_KOREAN_STANDARD.ini", "_KOREAN_STANDARD" },
        Case { 0, "VELMORA_ALL.ini", "_ALL" },
        Case { 23, "VELMORA", "" },
    };
    for (auto const& c : cases) {
        // A fresh table for each case, so no identifier from an earlier case carries over.
        LanguageTable table;
        table.set_up_identifier(c.identifier);
        EXPECT_EQ(table.file_name(), c.file_name) << c.identifier;
        EXPECT_EQ(table.language_name(), c.language_name) << c.identifier;
    }
}

// With no Verstamp.dll the identifier reads as 0, the same as read_local_version gives for a
// missing file, so the table picks VELMORA_ALL.ini.
TEST(LanguageTable, SetUpReadsTheLocalVersionFile)
{
    ScratchDirectory directory;
    LanguageTable without_file;
    without_file.set_up(directory.path());
    EXPECT_EQ(without_file.file_name(), "VELMORA_ALL.ini");

    // The [Version] section in front of [LANG] shows that only Lang is taken from the file.
    write_bytes(directory / "Verstamp.dll", "[Version]\r\nLast=1.0.0.5\r\n[LANG]\r\nLang=18\r\n");
    LanguageTable korean;
    korean.set_up(directory.path());
    EXPECT_EQ(korean.file_name(), "VELMORA_KOREAN.ini");

    // A Lang value with no name, here -5, falls back to the bare "VELMORA" name.
    write_bytes(directory / "Verstamp.dll", "[LANG]\r\nLang=-5\r\n");
    LanguageTable unknown;
    unknown.set_up(directory.path());
    EXPECT_EQ(unknown.file_name(), "VELMORA");
}

// The file holds a backslash-r-backslash-n sequence, a lone backslash-n, a 300-byte value, an
// empty value and a key in upper case. Keys missing from the file must keep their defaults.
TEST(LanguageTable, LoadsTextsWithDefaultsForTheRest)
{
    ScratchDirectory directory;
    std::string const long_text(300, 'L');
    write_bytes(directory / "VELMORA_KOREAN.ini",
        "[MSG]\r\n"
        "sz_no_lyric=\xEA\xB0\x80\xEC\x82\xAC \xEC\x97\x86\xEC\x9D\x8C\r\n"
        "SZ_LYRIC_SYNC_CHANGED=first\\r\\nsecond\\r\\nthird\r\n"
        "sz_no_artist=single \\n stays\r\n"
        "sz_no_title="
            + long_text
            + "\r\n"
              "sz_tray_noti_notice=\r\n");
    LanguageTable table;
    // load reads the file that file_name picks, so the identifier must be set before it; 18
    // selects VELMORA_KOREAN.ini.
    table.set_up_identifier(18);
    table.load(directory.path());

    EXPECT_EQ(table.text(5), "\xEA\xB0\x80\xEC\x82\xAC \xEC\x97\x86\xEC\x9D\x8C");
    EXPECT_EQ(table.text("sz_no_lyric"), table.text(5));
    EXPECT_EQ(table.text(6), "first\r\nsecond\r\nthird");
    // Only the paired backslash-r-backslash-n sequence becomes CR LF; a backslash-n on its own
    // stays as those two characters.
    EXPECT_EQ(table.text(7), "single \\n stays");
    // 300 bytes are cut to 259, the most that fits beside a NUL in 260 bytes, the same cut that
    // profile strings get.
    EXPECT_EQ(table.text(8), long_text.substr(0, 259));
    EXPECT_EQ(table.text(202), ""); // present but empty: empty, not the default
    EXPECT_EQ(table.text(0), "lyric marking success!");
    EXPECT_EQ(table.text(237), "Line");
    // An index outside the table gives missing_language_text, not the empty string that
    // default_text returns for it.
    EXPECT_EQ(table.text(238), missing_language_text);
    EXPECT_EQ(table.text(-1), missing_language_text);
    EXPECT_EQ(table.text("sz_unknown"), missing_language_text);
}

// Identifier 23 picks the file "VELMORA", which does not exist, so VELMORA_ALL.ini is never read
// and every text stays at its default. ASSERT stops at the first index that differs instead of
// reporting all of them.
TEST(LanguageTable, UnknownIdentifierKeepsEveryDefault)
{
    ScratchDirectory directory;
    write_bytes(directory / "VELMORA_ALL.ini", "[MSG]\nsz_no_lyric=not for an unknown language\n");
    LanguageTable table;
    table.set_up_identifier(23);
    table.load(directory.path());
    EXPECT_EQ(table.file_name(), "VELMORA");
    for (int index = 0; index < language_text_count; ++index)
        ASSERT_EQ(table.text(index), LanguageTable::default_text(index)) << index;
}

// The code page is global, so it is saved and put back afterwards. EXPECT does not return early,
// so the restore still runs when a check fails. The ASCII default "no lyrics" comes out unchanged
// in CP949.
TEST(LanguageTable, DefaultsFollowTheActiveCodePage)
{
    CodePage const saved = active_code_page();
    set_active_code_page(CodePage::Cp949);
    LanguageTable table;
    EXPECT_EQ(table.text(206), "\xB1\xC3\xBC\xAD"); // the same face name in CP949
    EXPECT_EQ(table.text(5), "no lyrics");
    set_active_code_page(saved);
}

// A missing file gives version "0" and identifier 0, and neither a version nor an execute file
// counts as present.
TEST(LocalVersion, ReadsEntriesWithDefaults)
{
    ScratchDirectory directory;
    auto const file = local_version_path(directory.path());
    EXPECT_EQ(file.filename(), "Verstamp.dll");

    LocalVersion const missing = read_local_version(file);
    EXPECT_EQ(missing.version, "0");
    EXPECT_FALSE(missing.has_version());
    EXPECT_FALSE(missing.has_execute_file());
    EXPECT_EQ(missing.language_identifier, 0);

    write_bytes(
        file, "[Version]\r\nLast=1.0.0.5\r\n[EXCUTE]\r\nRun=" + std::string(80, 'v') + "\r\n[LANG]\r\nLang=1042\r\n");
    LocalVersion const present = read_local_version(file);
    EXPECT_EQ(present.version, "1.0.0.5");
    // 80 bytes are cut to 49, which fits a 50-byte buffer along with its NUL.
    EXPECT_EQ(present.execute_file, std::string(49, 'v'));
    EXPECT_EQ(present.language_identifier, 1042);

    // Only the language and run entries are rewritten; the [Version] entry keeps its old value.
    ASSERT_TRUE(write_local_version_entries(file, 18, "velmora"));
    LocalVersion const rewritten = read_local_version(file);
    EXPECT_EQ(rewritten.version, "1.0.0.5");
    EXPECT_EQ(rewritten.execute_file, "velmora");
    EXPECT_EQ(rewritten.language_identifier, 18);
}

} // namespace
} // namespace velmora::common
