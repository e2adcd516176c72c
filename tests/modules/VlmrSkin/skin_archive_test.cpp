/*
 * Checks how skin packages, zip archives, are unpacked. safe_entry_name turns each raw entry name
 * into a relative path or refuses it. unpack_package replaces the destination as a whole, or fails
 * and leaves the earlier skin and its surroundings untouched. Limits cap the count of files and
 * folders and the bytes actually inflated. The last test drives the same work through
 * VlmrSkin.so's exports, with the cache folder taken from XDG_CACHE_HOME.
 */
#include "common/codepage.h"
#include "modules/VlmrSkin/skin_archive.h"
#include "platform/core/module.h"
#include "tests/common/scratch_directory.h"
#include "tests/modules/VlmrSkin/zip_writer.h"

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace velmora::modules {
namespace {

using fixture::write_zip;
using fixture::ZipEntry;

TEST(SkinArchive, EntryNamesBecomeSafeRelativePathsOrAreRefused)
{
    struct Case {
        std::string raw;
        char const* result; // null: refused
    };
    // Backslashes become slashes, "./" and doubled slashes drop out, and a trailing slash stays to
    // mark a folder. Refused are parent steps that climb out, absolute and drive paths, colon
    // suffixes, control characters, and names that reduce to nothing. Device names are refused
    // whatever their case or extension. They are matched whole, so lpt10 passes.
    Case const cases[] = {
        { "dudive.xml", "dudive.xml" },
        { "main/face.bmp", "main/face.bmp" },
        { "main\\face.bmp", "main/face.bmp" },
        { "./main//face.bmp", "main/face.bmp" },
        { "main/", "main/" },
        { "console/lpt10.bmp", "console/lpt10.bmp" },
        { "con.fig", nullptr }, // a device with any extension is still the device
        { "../evil.txt", nullptr },
        { "main/../../evil.txt", nullptr },
        { "main\\..\\..\\evil.txt", nullptr },
        { "/etc/passwd", nullptr },
        { "\\evil.txt", nullptr },
        { "C:/evil.txt", nullptr },
        { "main/face.bmp:stream", nullptr },
        { "CON", nullptr },
        { "main/aux.bmp", nullptr },
        { "nul", nullptr },
        { "LPT1.txt", nullptr },
        { "com9", nullptr },
        { "bad\nname", nullptr },
        { "", nullptr },
        { "./", nullptr },
    };
    for (auto const& c : cases) {
        auto name = safe_entry_name(c.raw);
        if (c.result) {
            ASSERT_TRUE(name) << c.raw << ": " << name.error();
            EXPECT_EQ(*name, c.result);
        } else {
            EXPECT_FALSE(name) << c.raw << " was let through as " << *name;
        }
    }
    // A legacy archive names its entries in CP949; they are written in UTF-8.
    std::string korean = "\xEB\xB2\xA8\xEB\xAA\xA8\xEB\x9D\xBC/face.bmp";
    // The UTF-8 name is first turned into CP949 bytes; safe_entry_name must give back the same
    // UTF-8.
    EXPECT_EQ(safe_entry_name(common::from_utf8(korean, common::CodePage::Cp949)), korean);
}

class Unpacking : public ::testing::Test {
protected:
    void SetUp() override
    {
        destination = scratch / "cache" / "skin";
        // The package mixes separators and has an explicit folder entry, so the skin it leaves is
        // a baseline for every later check.
        write_zip(scratch / "good.velmora",
            { { "dudive.xml", "<DUDIVE/>" }, { "main/", "" }, { "main\\main.xml", "<Window/>" },
                { "main/face.bmp", std::string(3000, 'x') } });
        ASSERT_TRUE(unpack_package(scratch / "good.velmora", destination));
        // Written after the unpack, beside the destination folder, so any later unpack that
        // touches anything outside destination shows up here.
        test::write_bytes(scratch / "cache" / "sentinel", "keep");
    }

    void expect_previous_skin_kept()
    {
        EXPECT_EQ(test::read_bytes(destination / "dudive.xml"), "<DUDIVE/>");
        EXPECT_EQ(test::read_bytes(destination / "main" / "main.xml"), "<Window/>");
        EXPECT_EQ(test::read_bytes(scratch / "cache" / "sentinel"), "keep");
        // Walks the whole scratch tree. No file with "evil" in its name and no leftover ".skin-"
        // entry may remain after a refused package.
        for (auto const& entry : std::filesystem::recursive_directory_iterator(scratch.path())) {
            EXPECT_EQ(entry.path().filename().string().find("evil"), std::string::npos) << entry.path();
            EXPECT_FALSE(entry.path().filename().string().starts_with(".skin-")) << entry.path();
        }
    }

    test::ScratchDirectory scratch;
    std::filesystem::path destination;
};

TEST_F(Unpacking, ReplacesThePreviousSkinWhole)
{
    EXPECT_EQ(test::read_bytes(destination / "main" / "face.bmp").size(), 3000u);
    write_zip(scratch / "other.velmora", { { "dudive.xml", "<DUDIVE Version=\"1.0\"/>" }, { "eq/eq.xml", "<EQ/>" } });
    ASSERT_TRUE(unpack_package(scratch / "other.velmora", destination));
    EXPECT_EQ(test::read_bytes(destination / "eq" / "eq.xml"), "<EQ/>");
    // The second package has no main folder, so its absence proves the old skin was replaced, not
    // merged.
    EXPECT_FALSE(std::filesystem::exists(destination / "main"));
}

TEST_F(Unpacking, HostilePackagesLeaveThePreviousSkinAndWriteNothingOutside)
{
    struct Case {
        char const* what;
        std::vector<ZipEntry> entries;
        char const* reason;
    };
    // Each case names the text its refusal must contain. Mode bits in a zip entry mark a symbolic
    // link or a character device. The duplicate case differs only in case and a "./" prefix, so
    // these names count as one.
    std::vector<Case> cases = {
        { "zip-slip", { { "dudive.xml", "x" }, { "../evil.txt", "pwned" } }, "climbs out" },
        { "zip-slip with backslashes", { { "main\\..\\..\\evil.txt", "pwned" } }, "climbs out" },
        { "absolute path", { { "/tmp/evil.txt", "pwned" } }, "absolute" },
        { "drive letter", { { "C:\\evil.txt", "pwned" } }, "drive" },
        { "device name", { { "main/CON.bmp", "x" } }, "device" },
        { "symbolic link", { { "dudive.xml", "x" }, { "evil-link", "/etc/passwd", S_IFLNK | 0777 } }, "symbolic link" },
        { "device node", { { "evil-device", "", S_IFCHR | 0600 } }, "special file" },
        { "duplicate entry", { { "a.txt", "1" }, { "A.txt", "2" }, { "./a.txt", "3" } }, "twice" },
        { "file under a file", { { "a", "1" }, { "a/b", "2" } }, "cannot create the folder" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        write_zip(scratch / "bad.velmora", c.entries);
        auto unpacked = unpack_package(scratch / "bad.velmora", destination);
        ASSERT_FALSE(unpacked);
        EXPECT_NE(unpacked.error().find(c.reason), std::string::npos) << unpacked.error();
        expect_previous_skin_kept();
    }
    // A zip signature followed by junk, then a file that does not exist: both must fail without
    // touching the skin.
    test::write_bytes(scratch / "bad.velmora", "PK\x03\x04 not really a zip");
    EXPECT_FALSE(unpack_package(scratch / "bad.velmora", destination));
    EXPECT_FALSE(unpack_package(scratch / "absent.velmora", destination));
    // A FIFO named like a package is refused at once rather than waited on.
    ASSERT_EQ(::mkfifo((scratch / "fifo.velmora").c_str(), 0600), 0);
    auto fifo = unpack_package(scratch / "fifo.velmora", destination);
    ASSERT_FALSE(fifo);
    EXPECT_NE(fifo.error().find("no regular file"), std::string::npos) << fifo.error();
    expect_previous_skin_kept();
}

TEST_F(Unpacking, RefusesPackagesBeyondTheLimits)
{
    std::vector<ZipEntry> many;
    // 5001 files, one over the limit of 5000.
    for (int i = 0; i < 5001; ++i)
        many.push_back({ "f" + std::to_string(i), "" });
    write_zip(scratch / "many.velmora", many);
    auto too_many = unpack_package(scratch / "many.velmora", destination);
    ASSERT_FALSE(too_many);
    EXPECT_NE(too_many.error().find("5000 files"), std::string::npos);

    // Folders are counted too, whether the package names them or a file's path implies them.
    std::vector<ZipEntry> folders { { "dudive.xml", "x" } };
    // 5000 named folders plus dudive.xml makes 5001 entries. Each deep path implies 102 folders:
    // i, main, and 0 through 99. Over 60 prefixes that is 6120 folders plus 60 files.
    for (int i = 0; i < 5000; ++i)
        folders.push_back({ "d" + std::to_string(i) + "/", "" });
    std::string deep = "main";
    for (int i = 0; i < 100; ++i)
        deep += "/" + std::to_string(i);
    std::vector<ZipEntry> deep_paths;
    for (int i = 0; i < 60; ++i)
        deep_paths.push_back({ std::to_string(i) + "/" + deep + "/face.bmp", "x" });
    for (auto const& entries : { folders, deep_paths }) {
        write_zip(scratch / "folders.velmora", entries);
        auto refused = unpack_package(scratch / "folders.velmora", destination);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().find("5000 files and folders"), std::string::npos) << refused.error();
    }
    // Folders shared by many files count once.
    std::vector<ZipEntry> shared { { "dudive.xml", "x" } };
    // 4000 files share main and its 100 nested folders: 101 folders plus 4001 files, 4102 in all,
    // within the limit.
    for (int i = 0; i < 4000; ++i)
        shared.push_back({ deep + "/" + std::to_string(i) + ".bmp", "" });
    write_zip(scratch / "shared.velmora", shared);
    EXPECT_TRUE(unpack_package(scratch / "shared.velmora", scratch / "shared"));

    // A zip bomb: 65 MB of zeros deflate to a few dozen kilobytes.
    write_zip(scratch / "bomb.velmora", { { "dudive.xml", "x" }, { "zeros.bin", std::string(65 << 20, '\0') } });
    // Checks that the package really is small, so a refusal comes from the inflated size and not
    // from the package's own size.
    EXPECT_LT(std::filesystem::file_size(scratch / "bomb.velmora"), 200'000u);
    auto bomb = unpack_package(scratch / "bomb.velmora", destination);
    ASSERT_FALSE(bomb);
    EXPECT_NE(bomb.error().find("more than"), std::string::npos);

    // The same bomb declaring 1000 bytes: what it really inflates to is counted too.
    std::string bytes = test::read_bytes(scratch / "bomb.velmora");
    // In the central header (PK\1\2) the name starts at byte 46 and the uncompressed size sits at
    // byte 24. In the local header (PK\3\4) they sit at 30 and 22. Only the zeros.bin headers are
    // rewritten, to the 1000 bytes the comment above names.
    for (std::string signature : { std::string("PK\x01\x02", 4), std::string("PK\x03\x04", 4) }) {
        std::size_t size_at = signature[2] == 1 ? 24 : 22;
        for (auto at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4))
            if (bytes.compare(at + (signature[2] == 1 ? 46 : 30), 9, "zeros.bin") == 0)
                bytes.replace(at + size_at, 4, std::string("\xE8\x03\0\0", 4));
    }
    test::write_bytes(scratch / "liar.velmora", bytes);
    // 65 MiB of zeros exceeds both 64 MiB and 1 MiB. The package is refused either way, so the
    // count comes from the inflated bytes, not the declared size.
    EXPECT_FALSE(unpack_package(scratch / "liar.velmora", destination, { .max_bytes = 64 << 20 }));
    EXPECT_FALSE(unpack_package(scratch / "liar.velmora", destination, { .max_bytes = 1 << 20 }));
    expect_previous_skin_kept();
}

TEST(VlmrSkinModule, ExportsUnpackIntoTheUsersCacheFolder)
{
    test::ScratchDirectory scratch;
    // GetSkinDir then resolves to velmora/skin under the scratch folder.
    ASSERT_EQ(::setenv("XDG_CACHE_HOME", scratch.path().c_str(), 1), 0);
    auto module = platform::Module::load(std::filesystem::path(VELMORA_DIST_DIR) / "VlmrSkin.so");
    ASSERT_TRUE(module) << module.error();
    auto* decompress = module->function<int(char const*)>("DeCompressSkin");
    auto* skin_dir = module->function<char const*()>("GetSkinDir");
    ASSERT_NE(decompress, nullptr);
    ASSERT_NE(skin_dir, nullptr);

    write_zip(scratch / "good.velmora", { { "dudive.xml", "<DUDIVE/>" } });
    // DeCompressSkin answers 1 on success and 0 on any refusal, a null path included. A refused
    // package leaves the skin already there.
    EXPECT_EQ(decompress((scratch / "good.velmora").c_str()), 1);
    std::string folder = skin_dir();
    EXPECT_EQ(folder, (scratch.path() / "velmora" / "skin").string());
    EXPECT_EQ(test::read_bytes(folder + "/dudive.xml"), "<DUDIVE/>");

    write_zip(scratch / "bad.velmora", { { "../evil", "x" } });
    EXPECT_EQ(decompress((scratch / "bad.velmora").c_str()), 0);
    EXPECT_EQ(decompress(nullptr), 0);
    EXPECT_EQ(test::read_bytes(folder + "/dudive.xml"), "<DUDIVE/>");
    ::unsetenv("XDG_CACHE_HOME");
}

} // namespace
} // namespace velmora::modules
