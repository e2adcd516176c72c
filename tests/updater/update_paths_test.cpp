// Where targets, temporary files and backups of an update lie, and that no target escapes the
// installation.

#include "common/codepage.h"
#include "updater/update_paths.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace velmora::updater {
namespace {

TEST(ResolveTarget, InsideTheInstallation)
{
    std::filesystem::path const base = "/opt/velmora/";
    struct Case {
        char const* target;
        char const* resolved; // "" when refused
    } const cases[] = {
        { "velmora", "/opt/velmora/velmora" },
        { "Skins/a.tavio", "/opt/velmora/Skins/a.tavio" },
        { "Skins\\a.tavio", "/opt/velmora/Skins/a.tavio" },
        { "PlugIns/sub/x.ui", "/opt/velmora/PlugIns/sub/x.ui" },
        { "SYSDIR/sub/x.dll", "/opt/velmora/SYSDIR/sub/x.dll" }, // only the text before the last "/" names SYSDIR
        { "C:\\x\\y.dll", "/opt/velmora/C:/x/y.dll" }, // no "/": appended to the base
        { "/velmora", "/opt/velmora/velmora" },
        { "./Skins/../velmora", "/opt/velmora/velmora" },
        // Refused: they would write outside the installation or name no file.
        { "SYSDIR/x.dll", "" },
        { "C:/x/y.dll", "" },
        { "../x.dll", "" },
        { "Skins/../../etc/passwd", "" },
        { "..\\..\\x.dll", "" },
        { "Skins/", "" },
        { "", "" },
        { ".", "" },
        // Refused: the updater's own working files, which the replacement creates and removes.
        { "velmora.upf", "" },
        { "Skins/a.tavio.lfbak", "" },
        { "a.so.lfnew", "" },
        { "Uplift.lfjournal", "" },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.target);
        auto const resolved = resolve_target(base, row.target);
        if (*row.resolved == '\0') {
            EXPECT_FALSE(resolved.has_value()) << *resolved;
        } else {
            ASSERT_TRUE(resolved.has_value());
            EXPECT_EQ(resolved->string(), row.resolved);
        }
    }
}

// A folder of the installation that is a symbolic link leads elsewhere on the disk: a target
// through it is refused when it lands outside the installation, kept when it stays inside.
TEST(ResolveTarget, SymbolicLinksDoNotLeadOutOfTheInstallation)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "velmora-links-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fs::path const root = pattern;
    fs::path const base = root / "installation";
    fs::create_directories(base / "Skins");
    fs::create_directories(root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", base / "Outside");
    fs::create_directory_symlink(base / "Skins", base / "SkinLink");
    fs::create_directory_symlink(base, root / "installation-link");

    EXPECT_FALSE(resolve_target(base, "Outside/x.so").has_value());
    EXPECT_FALSE(resolve_target(base, "Outside/New/x.so").has_value()) << "a folder still to be made below the link";
    EXPECT_EQ(resolve_target(base, "SkinLink/a.tavio"), base / "SkinLink/a.tavio");
    EXPECT_EQ(resolve_target(base, "Skins/New/a.tavio"), base / "Skins/New/a.tavio");
    // An installation reached through a link of its own is still itself.
    EXPECT_EQ(resolve_target(root / "installation-link", "Skins/a.tavio"), root / "installation-link/Skins/a.tavio");
    EXPECT_FALSE(resolve_target(root / "installation-link", "Outside/x.so").has_value());
    fs::remove_all(root);
}

// Manifest texts are in the active code page; the files they name lie on the disk under UTF-8
// names, as every other file of the program does.
TEST(UpdatePaths, CodePageNamesBecomeFileSystemNames)
{
    common::set_active_code_page(common::CodePage::Cp949);
    std::filesystem::path const base = "/opt/velmora";
    auto const target = resolve_target(base, "Skins/\xC7\xD1.velmora"); // "한" in CP949
    auto const temporary = temporary_path(base, "http://h/files/\x81news.dnf"); // "걆" then "ews.dnf"
    common::set_active_code_page(common::CodePage::Utf8);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->string(), "/opt/velmora/Skins/\xED\x95\x9C.velmora");
    EXPECT_EQ(temporary.string(),
        "/opt/velmora/\xEA\xB1\x86"
        "ews.dnf.upf")
        << "the trail byte n is no letter of \"news.dnf\" for the news action";
}

TEST(TemporaryPath, LastUrlComponentWithSuffix)
{
    std::filesystem::path const base = "/opt/velmora";
    EXPECT_EQ(temporary_path(base, "http://h/Velmora/velmora"), "/opt/velmora/velmora.upf");
    EXPECT_EQ(temporary_path(base, "files\\news.dnf"), "/opt/velmora/news.dnf.upf");
    EXPECT_EQ(temporary_path(base, "plain"), "/opt/velmora/plain.upf");
    EXPECT_EQ(temporary_path(base, "http://h/../.."), "/opt/velmora/...upf");
    EXPECT_EQ(backup_path("/opt/velmora/velmora"), "/opt/velmora/velmora.lfbak");
}

TEST(TemporaryPath, EqualNamesAreMadeUnique)
{
    UpdateList list;
    list.base_directory = "/opt/velmora";
    for (char const* url : { "http://h/a/readme.txt", "http://h/b/readme.txt", "http://h/c.so" })
        list.entries.push_back(UpdateFileEntry { .url = url });
    auto const paths = temporary_paths(list);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], "/opt/velmora/readme.txt.upf");
    EXPECT_EQ(paths[1], "/opt/velmora/readme.txt-1.upf");
    EXPECT_EQ(paths[2], "/opt/velmora/c.so.upf");
}

} // namespace
} // namespace velmora::updater
