// The updater program end to end: Refitter loads Uplift.so beside it and passes its command
// line to RunUpdater, which updates a temporary installation and starts its main program.

#include "tests/updater/update_fixture.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace velmora::updater::testing {
namespace {

enum class Desktop {
    Absent,    // no display: the update runs without a window
    Offscreen, // the progress window is shown offscreen
};

// Runs Refitter with the argument and VELMORA_PROGRAM_DIR set; returns its exit status.
int run_refitter(std::filesystem::path const& installation, std::string argument, Desktop desktop = Desktop::Absent)
{
    std::string program = (std::filesystem::path(VELMORA_DIST_DIR) / "Refitter").string();
    std::vector<std::string> environment { "VELMORA_PROGRAM_DIR=" + installation.string() };
    if (desktop == Desktop::Offscreen)
        environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    for (char** variable = environ; *variable; ++variable) {
        std::string_view const text(*variable);
        if (!text.starts_with("VELMORA_PROGRAM_DIR=") && !text.starts_with("QT_QPA_PLATFORM=") && !text.starts_with("DISPLAY=")
            && !text.starts_with("WAYLAND_DISPLAY="))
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

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindow, RefitterOnDesktop, ::testing::Values(Desktop::Absent, Desktop::Offscreen));

TEST_F(Refitter, AnUnknownCommandLineChangesNothing)
{
    EXPECT_EQ(run_refitter(installation.directory(), "/music/song.mp3"), 0);
    EXPECT_FALSE(installation.main_program_started());
}

} // namespace
} // namespace velmora::updater::testing
