// Writing profile files: in-place replacement that keeps every other byte, new keys and
// sections, refused names, many keys, and the temporary file renamed over the original.

#include "common/profile.h"
#include "tests/common/scratch_directory.h"

#include <array>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace velmora::common {
namespace {

using test::read_bytes;
using test::ScratchDirectory;
using test::write_bytes;

// Each case writes one key, saves, and compares the whole file. A value replaced in place keeps
// the spacing around "=", so "Volume = 3" becomes "Volume = 254". A new key goes after the last
// key of the first matching section but before blank lines. A new section goes at the end, using
// the file's own line break. A missing final break is added. Each CR or LF in a value becomes a
// space, so "one\r\ntwo" gets two spaces.
TEST(ProfileWrite, EditsKeepEveryOtherLineByteForByte)
{
    struct Case {
        std::string_view name;
        std::string_view before;
        std::string_view section;
        std::string_view key;
        std::string_view value;
        std::string_view after;
    };
    std::array const cases {
        Case { "replace in place, spacing and CRLF kept", "; top\r\n[Main]\r\nVolume = 3\r\nx=1\r\n", "MAIN", "volume",
            "254", "; top\r\n[Main]\r\nVolume = 254\r\nx=1\r\n" },
        Case { "only the first of duplicate keys", "[M]\nk=1\nk=2\n", "m", "K", "9", "[M]\nk=9\nk=2\n" },
        Case { "new key after the last key, before blank lines", "[A]\na=1\n\n\n[B]\nb=2\n", "a", "c", "3",
            "[A]\na=1\nc=3\n\n\n[B]\nb=2\n" },
        Case { "new key in the first of duplicate sections", "[A]\na=1\n[a]\nb=2\n", "A", "z", "0",
            "[A]\na=1\nz=0\n[a]\nb=2\n" },
        Case {
            "new section at the end, file without final break", "[A]\na=1", "New", "k", "v", "[A]\na=1\n[New]\nk=v\n" },
        Case { "new section in a CRLF file", "[A]\r\na=1\r\n", "B", "k", "v", "[A]\r\na=1\r\n[B]\r\nk=v\r\n" },
        Case { "section header last without break", "x\n[A]", "A", "k", "v", "x\n[A]\nk=v\n" },
        Case { "empty file", "", "MAIN", "volume", "5", "[MAIN]\nvolume=5\n" },
        Case { "line breaks in a value become spaces", "[A]\n", "A", "k", "one\r\ntwo", "[A]\nk=one  two\n" },
        Case { "lines without = and comments stay", "[A]\njunk\n;c=1\nk=1\n", "A", "k", "2", "[A]\njunk\n;c=1\nk=2\n" },
        Case { "key named like a comment's is new", "[A]\n;k=1\n", "A", "k", "2", "[A]\n;k=1\nk=2\n" },
        Case { "byte order mark kept", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "2", "\xEF\xBB\xBF[A]\nk=2\n" },
        // Old Mac text breaks its lines with a lone CR; a lone CR in a file of LF lines breaks none.
        Case { "CR lines: replace in place", "[A]\ra=1\r\r[B]\rb=2\r", "b", "B", "5", "[A]\ra=1\r\r[B]\rb=5\r" },
        Case { "CR lines: new key and section", "[A]\ra=1", "A", "c", "3", "[A]\ra=1\rc=3\r" },
        Case { "CR lines: new section", "[A]\ra=1\r", "B", "k", "v", "[A]\ra=1\r[B]\rk=v\r" },
        Case { "a lone CR among LF lines", "[A]\na=1\rb=2\n", "A", "b", "3", "[A]\na=1\rb=2\nb=3\n" },
    };
    // One path is reused; each case overwrites it before loading.
    ScratchDirectory directory;
    for (auto const& c : cases) {
        auto const path = directory / "edit.ini";
        write_bytes(path, c.before);
        auto file = ProfileFile::load(path);
        file.write_string(c.section, c.key, c.value);
        ASSERT_TRUE(file.save()) << c.name;
        EXPECT_EQ(read_bytes(path), c.after) << c.name;
    }
}

// Refused names include a key holding "=" or a line break, an empty or blank key, keys that would
// read as a header or a comment, and section names holding "]" or a line break. The member
// write_string ignores them, and the free function returns false.
TEST(ProfileWrite, RefusesNamesThatWouldBreakTheFile)
{
    struct Case {
        std::string_view section;
        std::string_view key;
    };
    std::array const cases {
        Case { "A", "k=v" },
        Case { "A", "k\nx" },
        Case { "A", "" },
        Case { "A", "  " },
        Case { "A", "[B]" },
        Case { "A", ";c" },
        Case { "A]", "k" },
        Case { "A\r\nB", "k" },
    };
    ScratchDirectory directory;
    auto const path = directory / "a.ini";
    write_bytes(path, "[A]\nk=1\n");
    auto file = ProfileFile::load(path);
    for (auto const& c : cases) {
        file.write_string(c.section, c.key, "x");
        EXPECT_FALSE(write_profile_string(c.section, c.key, "x", path));
    }
    ASSERT_TRUE(file.save());
    // After all the refused writes, saving still gives the original bytes, so none of them took
    // effect.
    EXPECT_EQ(read_bytes(path), "[A]\nk=1\n");
}

TEST(ProfileWrite, RoundTripsValuesAndRemovesKeys)
{
    ScratchDirectory directory;
    auto const path = directory / "a.ini";
    std::string const value_259(259, 'x');
    // With no file there, the write creates it.
    ASSERT_TRUE(write_profile_string("MAIN", "long", value_259, path)); // creates the file
    ASSERT_TRUE(write_profile_string("MAIN", "korean", "\xEA\xB0\x80 \xEA\xB0\x81", path));
    auto file = ProfileFile::load(path);
    file.write_int("MAIN", "negative", -5);
    // One pair of quotes is stripped on reading, so quoting keeps the inner spaces that trimming
    // would otherwise remove.
    file.write_string("MAIN", "spaced", "\"  padded  \"");
    ASSERT_TRUE(file.save());

    auto const reread = ProfileFile::load(path);
    EXPECT_EQ(reread.read_string("main", "LONG"), value_259);
    EXPECT_EQ(reread.read_string("MAIN", "korean"), "\xEA\xB0\x80 \xEA\xB0\x81");
    EXPECT_EQ(reread.read_int("MAIN", "negative"), -5);
    EXPECT_EQ(reread.read_string("MAIN", "spaced"), "  padded  ");

    auto edited = ProfileFile::load(path);
    // remove_key matches without regard to case. The second call fails because the key is already
    // gone, and a key in another section does not match.
    EXPECT_TRUE(edited.remove_key("main", "NEGATIVE"));
    EXPECT_FALSE(edited.remove_key("main", "negative"));
    EXPECT_FALSE(edited.remove_key("other", "long"));
    edited.write_string("MAIN", "after", "1"); // the key index follows the removal
    EXPECT_EQ(edited.read_string("MAIN", "spaced"), "  padded  ");
    ASSERT_TRUE(edited.save());
    // The removed key is gone and "after" comes after the last key that remains.
    EXPECT_EQ(ProfileFile::load(path).keys("MAIN"), (std::vector<std::string> { "long", "korean", "spaced", "after" }));
}

// 20000 keys are spread over 7 sections, and every even key is written a second time with its
// section and key names in other case. For example, i = 4 gives S4/key4 = -4, while i = 3 keeps
// S3/key3 = 3.
TEST(ProfileWrite, ThousandsOfKeys)
{
    ScratchDirectory directory;
    auto const path = directory / "many.ini";
    auto file = ProfileFile::load(path);
    constexpr int count = 20000;
    for (int i = 0; i < count; ++i)
        file.write_int("S" + std::to_string(i % 7), "key" + std::to_string(i), i);
    for (int i = 0; i < count; i += 2)
        file.write_int("s" + std::to_string(i % 7), "KEY" + std::to_string(i), -i); // replaced in place
    ASSERT_TRUE(file.save());

    auto const reread = ProfileFile::load(path);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(reread.read_int("S" + std::to_string(i % 7), "key" + std::to_string(i), 1), i % 2 ? i : -i) << i;
    // Writes with names in other case must not create extra sections.
    EXPECT_EQ(reread.sections().size(), 7u);
}

// save writes a temporary file and renames it over the original.
TEST(ProfileWrite, SavesThroughATemporaryFileRenamedOverTheOriginal)
{
    ScratchDirectory directory;
    auto const path = directory / "a.ini";
    write_bytes(path, "[A]\nk=1\n");
    ::chmod(path.c_str(), 0600);
    struct stat before { };
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    // A reader holding the old file keeps seeing it whole.
    std::ifstream reader(path, std::ios::binary);
    ASSERT_TRUE(write_profile_string("A", "k", "2", path));
    // The stream opened before the write still refers to the old file, so it reads the old
    // contents in full.
    std::string const old_contents((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old_contents, "[A]\nk=1\n");

    struct stat after { };
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // A new inode shows the file was replaced by rename, not overwritten in place.
    EXPECT_NE(before.st_ino, after.st_ino); // replaced, not rewritten
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    EXPECT_EQ(read_bytes(path), "[A]\nk=2\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), {}), 1); // no temporary left

    // A link is followed: its target changes and the link stays a link.
    std::filesystem::create_symlink(path, directory / "link.ini");
    // Writing through the link changes the file it points to, not the link.
    ASSERT_TRUE(write_profile_string("A", "k", "3", directory / "link.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(directory / "link.ini"));
    EXPECT_EQ(read_bytes(path), "[A]\nk=3\n");
}

// Each failing write must return false and leave existing bytes as they were.
TEST(ProfileWrite, FailuresLeaveFilesUntouched)
{
    ScratchDirectory directory;
    // The parent folder does not exist, so no file can be created.
    EXPECT_FALSE(write_profile_string("A", "k", "v", directory / "no folder" / "a.ini"));

    auto const binary = directory / "binary.ini";
    // The NUL bytes make this content unusable as a profile, so the write is refused rather than
    // replacing it.
    std::string const bytes("\x7F"
                            "ELF\0\0\x01",
        7);
    write_bytes(binary, bytes);
    EXPECT_FALSE(write_profile_string("A", "k", "v", binary));
    EXPECT_EQ(read_bytes(binary), bytes);

    if (::geteuid() != 0) { // root writes through any permission
        auto const locked = directory / "locked";
        std::filesystem::create_directory(locked);
        write_bytes(locked / "a.ini", "[A]\nk=1\n");
        // With only read and execute on the folder, no temporary file can be created or renamed
        // inside it.
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(write_profile_string("A", "k", "2", locked / "a.ini"));
        // Write permission is restored so the scratch directory can be removed afterwards.
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
        EXPECT_EQ(read_bytes(locked / "a.ini"), "[A]\nk=1\n");
    }
}

} // namespace
} // namespace velmora::common
