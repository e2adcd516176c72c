// The updater program end to end: Refitter loads Uplift.so beside it and passes its command
// line to RunUpdater, which updates a temporary installation and starts its main program.

#include "common/version_note.h"
#include "tests/updater/update_fixture.h"
#include "updater/file_version.h"

#include <cstddef>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace velmora::updater::testing {
namespace {

enum class Desktop {
    Absent, // no display: the update runs without a window
    Offscreen, // the progress window is shown offscreen
};

// Runs the Refitter of the build (or the given copy) with the argument and VELMORA_PROGRAM_DIR
// set; returns its exit status.
int run_refitter(std::filesystem::path const& installation, std::string argument, Desktop desktop = Desktop::Absent,
    std::filesystem::path const& refitter = std::filesystem::path(VELMORA_DIST_DIR) / "Refitter")
{
    std::string program = refitter.string();
    std::vector<std::string> environment { "VELMORA_PROGRAM_DIR=" + installation.string() };
    if (desktop == Desktop::Offscreen)
        environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    for (char** variable = environ; *variable; ++variable) {
        std::string_view const text(*variable);
        if (!text.starts_with("VELMORA_PROGRAM_DIR=") && !text.starts_with("QT_QPA_PLATFORM=")
            && !text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY="))
            environment.emplace_back(text);
    }
    std::vector<char*> envp;
    for (auto& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char* argv[] = { program.data(), argument.data(), nullptr };
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Refitter : public UpdateFixture { };

std::string file_content(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The library with its version note's revision raised by one: a newer edition of itself.
std::string raised_revision(std::string library)
{
    common::VersionNote header { 8, 16, common::version_note_type, "Velmora", 0, 0, 0, 0 };
    std::string_view const prefix(reinterpret_cast<char const*>(&header), offsetof(common::VersionNote, major));
    auto const at = library.find(prefix);
    if (at == std::string::npos)
        return {};
    std::uint32_t revision = 0;
    auto const field = at + offsetof(common::VersionNote, revision);
    std::memcpy(&revision, library.data() + field, sizeof revision);
    ++revision;
    std::memcpy(library.data() + field, &revision, sizeof revision);
    return library;
}

class RefitterOnDesktop : public Refitter, public ::testing::WithParamInterface<Desktop> { };

TEST_P(RefitterOnDesktop, RunsTheUpdateAndStartsThePlayer)
{
    installation.write("a.so", "installed a");
    publish({ { .name = "a.so", .target = "a.so", .content = "updated a" },
        { .name = "b.so", .target = "Skins/b.so", .content = "new b" } });
    EXPECT_EQ(run_refitter(installation.directory(), command(), GetParam()), 1);
    EXPECT_EQ(installation.read("a.so"), "updated a");
    EXPECT_EQ(installation.read("Skins/b.so"), "new b");
    EXPECT_TRUE(installation.leftovers().empty());
    EXPECT_EQ(installation.main_program_arguments(), std::vector<std::string> { "Update Complete" });
}

INSTANTIATE_TEST_SUITE_P(
    WithAndWithoutWindow, RefitterOnDesktop, ::testing::Values(Desktop::Absent, Desktop::Offscreen));

// Refitter, Uplift.so and the system layer copied into the installation: the manifest names a
// newer Uplift.so, which replaces the running one; Refitter starts again and the new library
// carries out the update.
TEST_F(Refitter, ReplacesItsLibraryThenCarriesOn)
{
    std::filesystem::path const dist = VELMORA_DIST_DIR;
    for (char const* file : { "Refitter", "Uplift.so", "libvelmora_platform.so" })
        std::filesystem::copy_file(dist / file, installation.path(file));
    auto const newer = raised_revision(file_content(dist / "Uplift.so"));
    ASSERT_FALSE(newer.empty());
    auto const version = read_file_version(dist / "Uplift.so");
    ASSERT_TRUE(version);
    auto const newer_version = std::to_string(version->major) + "," + std::to_string(version->minor) + ","
        + std::to_string(version->build) + "," + std::to_string(version->revision + 1);

    publish({ { .name = "a.so", .target = "a.so", .content = "updated a" } }, newer_version);
    server.serve("/files/Uplift.so", newer);
    EXPECT_EQ(run_refitter(installation.directory(), command(), Desktop::Absent, installation.path("Refitter")), 1);
    EXPECT_TRUE(file_content(installation.path("Uplift.so")) == newer);
    EXPECT_EQ(installation.read("a.so"), "updated a");
    EXPECT_EQ(installation.main_program_arguments(), std::vector<std::string> { "Update Complete" });
    EXPECT_TRUE(installation.leftovers().empty());
}

// The manifest names a newer updater library that cannot be had: each round replaces nothing.
// When the rounds are spent, the player the update ended is started again all the same.
TEST_F(Refitter, AnUpdaterLibraryThatNeverArrivesStillEndsWithThePlayerStarted)
{
    installation.write("a.so", "installed a");
    publish({ { .name = "a.so", .target = "a.so", .content = "updated a" } }, "9,9,9,9");
    server.refuse("/files/Uplift.so");
    EXPECT_EQ(run_refitter(installation.directory(), command()), 3);
    EXPECT_EQ(installation.read("a.so"), "installed a");
    EXPECT_TRUE(installation.leftovers().empty());
    EXPECT_EQ(installation.main_program_arguments(), std::vector<std::string> { "Update Complete" });
}

TEST_F(Refitter, AnUnknownCommandLineChangesNothing)
{
    EXPECT_EQ(run_refitter(installation.directory(), "/music/song.mp3"), 0);
    EXPECT_FALSE(installation.main_program_started());
}

} // namespace
} // namespace velmora::updater::testing
