// The policy pass over files of a real installation directory, and the version notes it reads.

#include "tests/updater/test_installation.h"
#include "updater/file_policy.h"
#include "updater/file_version.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>

namespace velmora::updater {
namespace {

using testing::TestInstallation;
using testing::versioned_elf;

// One row of the policy table: the entry's policy name and value, its target relative to the
// installation, and the NoFile and Exception fields, which stay unset when null; kept says whether
// apply_policies leaves the entry in the list.
struct PolicyCase {
    char const* name;
    char const* policy;
    char const* value;
    char const* target;
    char const* no_file;
    char const* exception;
    bool kept;
};

TEST(FilePolicy, EachPolicyDecidesOnTheInstalledFile)
{
    TestInstallation installation;
    installation.write("ten.bin", "0123456789");
    installation.write("Versioned.so", versioned_elf(1, 0, 9, 0));
    installation.write("Newer.so", versioned_elf(1, 0, 0, 5));
    // A file with no version note, so the Version policy cannot read a local version and falls
    // back to the entry's Exception field.
    installation.write("plain.txt", "no version note here");

    // A missing target drops the entry unless NoFile is set, and an unreadable note drops it
    // unless Exception is set; both values match in any case ("download", "Download", "DOWNLOAD").
    // Sizes read only the leading digits, so "10bytes" equals the 10-byte ten.bin. Targets outside
    // the installation or under SYSDIR are dropped even with Always.
    PolicyCase const cases[] = {
        { "always", "Always", "", "ten.bin", nullptr, nullptr, true },
        { "size differs", "Size", "11", "ten.bin", nullptr, nullptr, true },
        { "size equal", "Size", "10", "ten.bin", nullptr, nullptr, false },
        { "size equal, digits then text", "size", "10bytes", "ten.bin", nullptr, nullptr, false },
        { "size upper case", "SIZE", "9", "ten.bin", nullptr, nullptr, true },
        { "size, file missing", "Size", "10", "missing.bin", nullptr, nullptr, false },
        { "size, file missing, NoFile", "Size", "10", "missing.bin", "download", nullptr, true },
        { "version greater", "Version", "1,0,0,6", "Newer.so", nullptr, nullptr, true },
        { "version equal", "Version", "1.0.0.5", "Newer.so", nullptr, nullptr, false },
        { "version compared as text", "Version", "1,0,10,0", "Versioned.so", nullptr, nullptr, false },
        { "version, file missing", "Version", "1,0,0,6", "missing.so", nullptr, nullptr, false },
        { "version, file missing, NoFile", "Version", "1,0,0,6", "missing.so", "Download", nullptr, true },
        { "version, no note", "Version", "1,0,0,6", "plain.txt", nullptr, nullptr, false },
        { "version, no note, Exception", "Version", "1,0,0,6", "plain.txt", nullptr, "DOWNLOAD", true },
        { "exist, present", "Exist", "", "ten.bin", nullptr, nullptr, false },
        { "exist, missing", "Exist", "", "new/file.bin", nullptr, nullptr, true },
        { "unknown policy", "Sometimes", "", "ten.bin", nullptr, nullptr, false },
        { "no policy", nullptr, "", "ten.bin", nullptr, nullptr, false },
        { "always, outside the installation", "Always", "", "../escape.bin", nullptr, nullptr, false },
        { "always, system directory", "Always", "", "SYSDIR/x.dll", nullptr, nullptr, false },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh one-entry list each row, so each row's result depends only on its own entry.
        UpdateList list;
        list.base_directory = installation.directory();
        UpdateFileEntry entry {
            .url = "http://h/file", .target = row.target, .policy_value = row.value, .language = "All"
        };
        // Left unset when the row has none, which the "no policy" row expects to drop like an
        // unknown name.
        if (row.policy)
            entry.policy = row.policy;
        if (row.no_file)
            entry.no_file = row.no_file;
        if (row.exception)
            entry.exception = row.exception;
        list.entries.push_back(entry);
        apply_policies(list);
        // apply_policies removes rejected entries in place, so the list size alone shows the
        // decision.
        EXPECT_EQ(list.size(), row.kept ? 1u : 0u);
    }
}

TEST(FilePolicy, KeptEntriesStayInOrder)
{
    TestInstallation installation;
    UpdateList list;
    list.base_directory = installation.directory();
    for (char const* name : { "a", "b", "c", "d" })
        list.entries.push_back(
            UpdateFileEntry { .url = name, .target = name, .policy = std::string(name) == "b" ? "Never" : "Always" });
    apply_policies(list);
    // Dropping "b" must not reorder the rest: a, c, d keep their relative order.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.entries[0].url, "a");
    EXPECT_EQ(list.entries[1].url, "c");
    EXPECT_EQ(list.entries[2].url, "d");
}

TEST(LeadingNumber, ReadsLikeAtol)
{
    EXPECT_EQ(leading_number("1234"), 1234);
    EXPECT_EQ(leading_number("  42kb"), 42);
    EXPECT_EQ(leading_number("-7"), -7);
    EXPECT_EQ(leading_number("abc"), 0);
    EXPECT_EQ(leading_number(""), 0);
    // Digits beyond the range of long long saturate at its maximum rather than wrapping.
    EXPECT_EQ(leading_number("99999999999999999999999"), std::numeric_limits<long long>::max());
}

TEST(FileVersion, ReadsTheVersionNote)
{
    TestInstallation installation;
    installation.write("wide.so", versioned_elf(1, 2, 3, 4));
    // The same note in a 32-bit ELF layout, with its own header offsets and section entry size.
    installation.write("narrow.so", versioned_elf(5, 6, 7, 8, false));
    installation.write("text.txt", "hello");
    // 70 bytes is the 64-byte header plus six bytes of the note, so the section table the reader
    // needs is cut off.
    installation.write("truncated.so", versioned_elf(1, 2, 3, 4).substr(0, 70));
    EXPECT_EQ(local_version_text(installation.path("wide.so")), "1.2.3.4");
    EXPECT_EQ(local_version_text(installation.path("narrow.so")), "5.6.7.8");
    // A missing file yields the text "NoFile", the same word the policy table matches in its
    // NoFile field.
    EXPECT_EQ(local_version_text(installation.path("missing.so")), "NoFile");
    // Files that are not ELF report ENOEXEC; ELF files whose note cannot be found report ENODATA.
    EXPECT_EQ(local_version_text(installation.path("text.txt")), "ERROR(" + std::to_string(ENOEXEC) + ")");
    EXPECT_EQ(local_version_text(installation.path("truncated.so")), "ERROR(" + std::to_string(ENODATA) + ")");
}

// Every program and library of the program directory, so that the "Version" policy can judge
// whichever of them an update replaces.
TEST(FileVersion, OurBinariesCarryTheProjectVersion)
{
    std::filesystem::path const dist = VELMORA_DIST_DIR;
    int binaries = 0;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file())
            continue;
        char magic[4] = {};
        // Files shorter than four bytes leave the zero-filled rest of magic, so they never match
        // the ELF signature.
        std::ifstream(entry.path(), std::ios::binary).read(magic, sizeof magic);
        if (std::string_view(magic, 4)
            != "\x7F"
               "ELF")
            continue;
        ++binaries;
        auto const version = read_file_version(entry.path());
        ASSERT_TRUE(version) << entry.path() << ": error " << version.error();
        // The note holds four numbers while the project version has three parts, so the expected
        // text gets a trailing ".0".
        EXPECT_EQ(version->text(), VELMORA_PROJECT_VERSION ".0") << entry.path();
    }
    for (char const* binary : { "Uplift.so", "verprobe.so", "Refitter", "libvelmora_platform.so" })
        EXPECT_TRUE(std::filesystem::exists(dist / binary)) << binary;
    // Guards against the loop passing vacuously when it finds no ELF files.
    EXPECT_GE(binaries, 4);
    // A binary built without velmora_version_note has none.
    auto const own = read_file_version("/proc/self/exe");
    ASSERT_FALSE(own);
    EXPECT_EQ(own.error(), ENODATA);
}

} // namespace
} // namespace velmora::updater
