/*
 * Tests the player's registry store, which keeps string values in an INI file under a single
 * [Velmora] section and can import string values from Windows .reg exports. Each test builds a
 * store on a file inside its own ScratchDirectory, so no state carries between tests. The first
 * test covers reading, writing and removing values and the exact bytes left on disk. The other two
 * feed hand-built REGEDIT4 and UTF-16 version 5 exports through import_reg_file and check which
 * values survive.
 */
#include "common/codepage.h"
#include "common/registry.h"
#include "tests/common/scratch_directory.h"

#include <gtest/gtest.h>

namespace velmora::common {
namespace {

using test::read_bytes;
using test::ScratchDirectory;
using test::write_bytes;

TEST(RegistryStore, ValuesRoundTripExactly)
{
    ScratchDirectory directory;
    RegistryStore store(directory / "registry.ini");
    // A value never written reads as empty; the two-argument form falls back to the given default
    // instead.
    EXPECT_FALSE(store.read("SkinFileName"));
    EXPECT_EQ(store.read("SkinFileName", "Default.velmora"), "Default.velmora");

    // The values cover leading and trailing spaces, embedded quotes and the empty string, so
    // writing must quote or escape them for each to read back unchanged.
    for (std::string_view value : { "Blue Night.velmora", "  padded  ", "\"quoted\"", "", "/home/user/Music/" }) {
        ASSERT_TRUE(store.write("SkinFileName", value));
        EXPECT_EQ(store.read("skinfilename"), value); // value names ignore case
    }
    ASSERT_TRUE(store.write("ColorTheme", "5703"));
    // Removal matches names regardless of case too, so the second attempt finds nothing and
    // returns false.
    EXPECT_TRUE(store.remove("COLORTHEME"));
    EXPECT_FALSE(store.remove("ColorTheme"));
    EXPECT_FALSE(store.read("ColorTheme"));
    // A name holding '=' would break the key=value line, so the write is refused.
    EXPECT_FALSE(store.write("bad=name", "x"));
    // Only the last SkinFileName value is on disk, written quoted, and the removed ColorTheme
    // leaves no line behind.
    EXPECT_EQ(read_bytes(directory / "registry.ini"), "[Velmora]\nSkinFileName=\"/home/user/Music/\"\n");
}

TEST(RegistryStore, ImportsStringValuesOfThePlayersKeyOnly)
{
    ScratchDirectory directory;
    write_bytes(directory / "initReg.reg",
        "REGEDIT4\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Lumenfold\\Velmora]\r\n"
        "\"SkinFileName\"=\"Default.velmora\"\r\n"
        "\"DownPath\"=\"C:\\\\Music\\\\ \\\"new\\\"\"\r\n"
        "\"InitStart\"=dword:00000001\r\n"
        "@=\"default value\"\r\n"
        "\"Broken\"=\"no closing quote\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
        "\"ColorTheme\"=\"5702\"\r\n"
        "[hkey_current_user\\software\\lumenfold\\velmora]\r\n"
        "\"ColorTheme\" = \"5710\"\r\n");
    RegistryStore store(directory / "registry.ini");
    // Three values come in: SkinFileName, DownPath, and ColorTheme from the lowercase copy of the
    // player's key, whose spaces around '=' are accepted. The dword, the '@' default, the unclosed
    // string and the other key's value are all skipped.
    EXPECT_EQ(store.import_reg_file(directory / "initReg.reg"), 3);
    EXPECT_EQ(store.read("SkinFileName"), "Default.velmora");
    // The file holds doubled backslashes and backslash-quote; importing turns each back into a
    // single character.
    EXPECT_EQ(store.read("DownPath"), "C:\\Music\\ \"new\"");
    EXPECT_EQ(store.read("ColorTheme"), "5710");
    EXPECT_FALSE(store.read("InitStart"));
    EXPECT_FALSE(store.read("Broken"));

    // A missing file imports nothing rather than failing.
    EXPECT_EQ(store.import_reg_file(directory / "missing.reg"), 0);
}

TEST(RegistryStore, ImportsUtf16RegFiles)
{
    ScratchDirectory directory;
    std::u16string const text = u"Windows Registry Editor Version 5.00\r\n\r\n"
                                u"[HKEY_CURRENT_USER\\SoftWare\\Lumenfold\\Velmora]\r\n"
                                u"\"SkinFileName\"=\"\uAC00.velmora\"\r\n";
    // The bytes start with the FF FE byte order mark and store each UTF-16 unit low byte first, as
    // a little-endian export does.
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    write_bytes(directory / "v5.reg", bytes);
    RegistryStore store(directory / "registry.ini");
    EXPECT_EQ(store.import_reg_file(directory / "v5.reg"), 1);
    // The stored value is compared with from_utf8 of the same character in UTF-8, so the import
    // must convert UTF-16 text into that same form.
    EXPECT_EQ(store.read("SkinFileName"), from_utf8("\xEA\xB0\x80.velmora"));
}

} // namespace
} // namespace velmora::common
