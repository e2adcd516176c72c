// AppBinder.so as the player calls it at the end of its start-up, in a test home: the desktop
// entry and the icons appear under the home's data folder, the user's mimeapps.list is left
// as it is unless the user asked, and a system entry of the same installation makes the user's
// copy unneeded.

#include "common/registry.h"
#include "modules/AppBinder/desktop_integration.h"
#include "player/app/file_associations.h"
#include "tests/common/scratch_directory.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace velmora::appbinder::test {
namespace {

namespace fs = std::filesystem;
using velmora::test::ScratchDirectory;

// Reads the whole file as bytes. A missing file yields an empty string because the failed stream
// gives no characters, so a comparison fails instead of throwing.
std::string read(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Launcher handed to register_file_associations. Page openings succeed and do nothing, and each
// program run is recorded by name so tests can see which helper the registration started.
class RecordingLauncher final : public controller::ProgramLauncher {
public:
    bool open_page(std::string const&) override { return true; }
    bool run(std::string const& program, std::vector<std::string> const&) override
    {
        runs.push_back(program);
        return true;
    }
    // Programs run, in call order; their arguments are not kept.
    std::vector<std::string> runs;
};

// Before each test, points the home, the XDG folders and the player's folders at a scratch
// directory, so the registration writes only there. The system data list names a single "system"
// folder, which a test can fill with its own entry.
class AppBinderTest : public ::testing::Test {
protected:
    AppBinderTest()
    {
        // Must exist because XDG_DATA_DIRS names it; one test adds applications/velmora.desktop
        // beneath it.
        fs::create_directories(m_directory / "system");
        setenv("HOME", m_directory.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (m_directory / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_directory / "config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (m_directory / "system").c_str(), 1);
        setenv("VELMORA_CONFIG_DIR", (m_directory / "velmora-config").c_str(), 1);
        // The distribution folder holds AppBinder.so and the icons under icons/hicolor that the
        // tests compare against.
        setenv("VELMORA_PROGRAM_DIR", VELMORA_DIST_DIR, 1);
    }
    // Removes the variables again so later tests do not inherit paths into this scratch directory.
    ~AppBinderTest() override
    {
        for (char const* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "VELMORA_CONFIG_DIR",
                 "VELMORA_PROGRAM_DIR" })
            unsetenv(name);
    }

    // Loads AppBinder.so from the distribution folder and runs the player's start-up registration
    // with it. make_default stands for the user's explicit request; an ordinary start passes
    // false.
    app::AssociationResult start_up(bool make_default = false)
    {
        binding::InstallationBinding module;
        EXPECT_TRUE(module.load(fs::path(VELMORA_DIST_DIR) / "AppBinder.so"));
        return app::register_file_associations(module, VELMORA_DIST_DIR, make_default, &m_launcher);
    }
    // The user's desktop entry under XDG_DATA_HOME.
    fs::path entry() const { return m_directory / "data" / "applications" / "velmora.desktop"; }
    // The user's default-application list under XDG_CONFIG_HOME.
    fs::path mimeapps() const { return m_directory / "config" / "mimeapps.list"; }

    ScratchDirectory m_directory;
    RecordingLauncher m_launcher;
};

// On the first start installed is 0 because the entry had to be written, and
// update-desktop-database runs. On the second start installed is 1, no program runs and the
// entry's time stamp is unchanged.
TEST_F(AppBinderTest, TheEntryAndIconsAppearAndTheUsersDefaultsAreLeftAlone)
{
    // The user's list names another player for audio/mpeg and audio/ogg and an editor for
    // text/plain; start-up must return it byte for byte.
    std::string const defaults = "[Default Applications]\naudio/mpeg=other-player.desktop;\n"
                                 "text/plain=editor.desktop\n\n[Added Associations]\naudio/ogg=other-player.desktop;\n";
    fs::create_directories(mimeapps().parent_path());
    std::ofstream(mimeapps(), std::ios::binary) << defaults;

    auto const first = start_up();
    EXPECT_EQ(first.installed, 0) << "written this time";
    EXPECT_EQ(first.defaults, 1);
    EXPECT_EQ(m_launcher.runs, (std::vector<std::string> { "update-desktop-database" }));
    std::string const text = read(entry());
    // The Exec line must name the executable in the distribution folder followed by %f.
    EXPECT_NE(text.find("Exec=" + std::string(VELMORA_DIST_DIR) + "/velmora %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Icon=velmora\n"), std::string::npos);
    // Each type is searched for with its trailing semicolon, so a longer type that starts with the
    // same text does not count.
    for (char const* type : { "audio/mpeg;", "audio/ogg;", "audio/x-wav;", "audio/x-aiff;", "audio/x-ms-wma;",
             "audio/flac;", "audio/mp4;" })
        EXPECT_NE(text.find(type), std::string::npos) << type;
    // Each of the three icon sizes must be a byte copy of the distribution's icon.
    for (char const* size : { "16x16", "48x48", "256x256" }) {
        auto const icon = m_directory / "data" / "icons" / "hicolor" / size / "apps" / "velmora.png";
        EXPECT_TRUE(fs::exists(icon)) << icon;
        EXPECT_EQ(read(icon), read(fs::path(VELMORA_DIST_DIR) / "icons" / "hicolor" / size / "apps" / "velmora.png"));
    }
    EXPECT_EQ(read(mimeapps()), defaults) << "never taken over at start-up";

    // The next start finds everything in place and writes nothing.
    m_launcher.runs.clear();
    // The time stamp lets the second start show it left the file alone rather than rewriting equal
    // content.
    auto const modified = fs::last_write_time(entry());
    EXPECT_EQ(start_up().installed, 1);
    EXPECT_TRUE(m_launcher.runs.empty());
    EXPECT_EQ(fs::last_write_time(entry()), modified);
}

// With make_default, the player's types in mimeapps.list point at velmora.desktop while comments
// and other types survive. audio/x-aiff is in the entry but must not be claimed here.
TEST_F(AppBinderTest, DefaultsChangeWhenTheUserAsks)
{
    std::string const defaults = "# mine\n[Default Applications]\naudio/mpeg=other-player.desktop;\n"
                                 "text/plain=editor.desktop\n";
    fs::create_directories(mimeapps().parent_path());
    std::ofstream(mimeapps(), std::ios::binary) << defaults;

    auto const asked = start_up(true); // velmora --associate
    EXPECT_EQ(asked.defaults, 1);
    std::string const changed = read(mimeapps());
    EXPECT_NE(changed.find("audio/mpeg=velmora.desktop;\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find("audio/x-vorbis+ogg=velmora.desktop;\n"), std::string::npos);
    EXPECT_NE(changed.find("audio/x-ms-wma=velmora.desktop;\n"), std::string::npos);
    EXPECT_NE(changed.find("audio/x-wav=velmora.desktop;\n"), std::string::npos);
    EXPECT_NE(changed.find("# mine\n"), std::string::npos);
    EXPECT_NE(changed.find("text/plain=editor.desktop\n"), std::string::npos) << "other types stay";
    // No text containing "aiff" may appear in the changed list.
    EXPECT_EQ(changed.find("aiff"), std::string::npos) << "only the types the player handed over";

    // The preference asks at every start; a type the user gave back to another player returns.
    std::ofstream(mimeapps(), std::ios::binary) << defaults;
    // Confirms the user's list is restored before the stored preference is tested.
    EXPECT_EQ(read(mimeapps()), defaults);
    // Stores the default-player preference, so an ordinary start with make_default false still
    // claims the types again.
    ASSERT_TRUE(common::RegistryStore().write(default_player_value, "1"));
    start_up();
    EXPECT_NE(read(mimeapps()).find("audio/mpeg=velmora.desktop;\n"), std::string::npos);
    auto const before = read(mimeapps());
    // A start that finds velmora already the default reports installed 1 and leaves mimeapps.list
    // untouched.
    EXPECT_EQ(start_up().installed, 1) << "already the default: nothing written";
    EXPECT_EQ(read(mimeapps()), before);
}

// A system entry whose Exec names this distribution folder counts as installed, so no user copy is
// written. One whose Exec points elsewhere does not count.
TEST_F(AppBinderTest, ASystemEntryOfThisInstallationMakesTheUsersCopyUnneeded)
{
    fs::create_directories(m_directory / "system" / "applications");
    std::ofstream(m_directory / "system" / "applications" / "velmora.desktop")
        << "[Desktop Entry]\nType=Application\nExec=" << VELMORA_DIST_DIR << "/velmora %f\n";
    EXPECT_EQ(start_up().installed, 1);
    EXPECT_FALSE(fs::exists(entry()));

    // Another installation's entry does not count.
    std::ofstream(m_directory / "system" / "applications" / "velmora.desktop")
        << "[Desktop Entry]\nExec=/opt/elsewhere/velmora %f\n";
    // After the system file is rewritten with a foreign path, this start writes the user's entry.
    start_up();
    EXPECT_TRUE(fs::exists(entry()));
}

// exec_word keeps a plain path as it is and quotes a path with a space. In a quoted path, the test
// expects $ and the double quote each to be preceded by two backslashes. Extension lookup ignores
// case and a leading dot, and gives nothing for cda or txt.
TEST(AppBinderEntry, ExecWordsAndTypes)
{
    EXPECT_EQ(exec_word("/opt/velmora/velmora"), "/opt/velmora/velmora");
    EXPECT_EQ(exec_word("/home/me/my music/velmora"), "\"/home/me/my music/velmora\"");
    EXPECT_EQ(exec_word("/a$b\"c/velmora"), "\"/a\\\\$b\\\\\"c/velmora\"");
    EXPECT_EQ(mime_types_of_extension("MP3").front(), "audio/mpeg");
    EXPECT_EQ(mime_types_of_extension(".ogg").front(), "audio/ogg");
    EXPECT_TRUE(mime_types_of_extension("cda").empty());
    EXPECT_TRUE(mime_types_of_extension("txt").empty());
    // The playable types must list audio/mpeg only once, though several extensions map to it.
    auto const types = playable_mime_types();
    EXPECT_EQ(std::ranges::count(types, std::string_view("audio/mpeg")), 1)
        << "mp1, mp2 and mp3 share their types once";
}

} // namespace
} // namespace velmora::appbinder::test
