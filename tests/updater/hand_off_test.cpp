// The player's hand-off at start: the check through the real verprobe.so, the message box
// only on a desktop, and the real start of the updater program with the launch string.

#include "player/update/update_hand_off.h"
#include "tests/updater/fake_update_server.h"
#include "tests/updater/test_installation.h"
#include "tests/updater/update_fixture.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace velmora::player {
namespace {

using updater::testing::FakeUpdateServer;
using updater::testing::RecordingLauncher;
using updater::testing::TestInstallation;

// Host double that records each question as "caption: text" and answers it with answer_ok. It
// counts mutex closings and reports desktop as the desktop session.
class FakeHost final : public UpdateHandOffHost {
public:
    bool confirm_update(std::string_view text, std::string_view caption) override
    {
        questions.push_back(std::string(caption) + ": " + std::string(text));
        return answer_ok;
    }
    // Returns the count after this call. The tests expect 1 after a hand-off that ends the player
    // and 0 after one that continues.
    int close_single_instance_mutex() override { return ++mutex_closed; }
    bool desktop_session_present() override { return desktop; }

    bool desktop { true };
    bool answer_ok { true };
    int mutex_closed { 0 };
    std::vector<std::string> questions;
};

class UpdateHandOff : public ::testing::Test {
protected:
    // The player directory gets a Refitter copied from the recording program and the built
    // verprobe.so. VELMORA_PROGRAM_DIR points at that directory. Version 1,0,0,6 is published,
    // which leads to an update; the UpToDate case republishes 1,0,0,5, which does not.
    void SetUp() override
    {
        // The player's directory: the program that records its start stands in for Refitter.
        std::filesystem::copy_file(player.path("velmora"), player.path("Refitter"));
        std::filesystem::copy_file(std::filesystem::path(VELMORA_DIST_DIR) / "verprobe.so", player.path("verprobe.so"));
        ::setenv("VELMORA_PROGRAM_DIR", player.directory().c_str(), 1);
        publish("1,0,0,6");
    }
    // Unsetting it keeps the variable from leaking into later tests in the same process.
    void TearDown() override { ::unsetenv("VELMORA_PROGRAM_DIR"); }

    // Serves again at the same path, so a test can change the published version after SetUp.
    void publish(std::string const& version)
    {
        server.serve("/Velmora/Velmora.xml", "<Velmora><Version>" + version + "</Version></Velmora>");
    }

    // Launcher and host are passed by address. They are fixture members, so they outlive each
    // call.
    HandOffSetup setup()
    {
        return { .player_directory = player.directory(),
            .manifest_url = server.url("/Velmora/Velmora.xml"),
            .launcher = &launcher,
            .host = &host };
    }

    // The launch string is the check string with "$$3" appended, as the first test's two
    // comparisons show.
    std::string launch_text() const
    {
        return server.url("/Velmora/Velmora.xml") + "@@plovite Auto Updater##Verstamp.dll$$3";
    }

    FakeUpdateServer server;
    TestInstallation player;
    RecordingLauncher launcher;
    FakeHost host;
};

TEST_F(UpdateHandOff, StartsTheUpdaterAndEndsWhenAnUpdateIsDue)
{
    EXPECT_EQ(check_string(setup()), server.url("/Velmora/Velmora.xml") + "@@plovite Auto Updater##Verstamp.dll");
    EXPECT_EQ(launch_string(setup()), launch_text());

    // An empty command line with an update due: the user is asked once, the mutex is closed once,
    // and Refitter is started in the player directory before the result tells the player to exit.
    EXPECT_EQ(run_update_hand_off("", setup()), HandOff::Exit);
    EXPECT_EQ(host.questions,
        std::vector<std::string> { "Velmora: 업데이트 사항이 있습니다. \r\n\r\n업데이트를 시작합니다." });
    EXPECT_EQ(host.mutex_closed, 1);
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].program, player.path("Refitter"));
    EXPECT_EQ(launcher.started[0].working_directory, player.directory());
    // The stand-in records its arguments as the real updater program would receive them.
    EXPECT_EQ(player.main_program_arguments(), std::vector<std::string> { launch_text() });
}

TEST_F(UpdateHandOff, WithoutADesktopNobodyIsAsked)
{
    // Without a desktop the updater still starts exactly once, but confirm_update is never called.
    host.desktop = false;
    EXPECT_EQ(run_update_hand_off("", setup()), HandOff::Exit);
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(launcher.started.size(), 1u);
}

enum class Arrangement {
    Nothing,
    UserDeclines,
    UpToDate,
    NoUpdaterProgram,
    NoCheckLibrary,
};

// One row per case: the command line, the arrangement applied before the run, and how many
// manifest requests the server should record.
struct NormalStart {
    char const* name;
    char const* command_line;
    Arrangement arrangement;
    std::size_t manifest_requests;
};

class HandOffNormalStart : public UpdateHandOff, public ::testing::WithParamInterface<NormalStart> { };

// Every row must end in Continue, with nothing started and the mutex still open. The request count
// shows whether the check reached the server.
TEST_P(HandOffNormalStart, ContinuesWithoutStartingTheUpdater)
{
    auto const& row = GetParam();
    switch (row.arrangement) {
    case Arrangement::Nothing:
        break;
    case Arrangement::UserDeclines:
        host.answer_ok = false;
        break;
    case Arrangement::UpToDate:
        publish("1,0,0,5");
        break;
    case Arrangement::NoUpdaterProgram:
        std::filesystem::remove(player.path("Refitter"));
        break;
    case Arrangement::NoCheckLibrary:
        std::filesystem::remove(player.path("verprobe.so"));
        break;
    }
    EXPECT_EQ(run_update_hand_off(row.command_line, setup()), HandOff::Continue);
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_EQ(host.mutex_closed, 0);
    EXPECT_EQ(server.requests().size(), row.manifest_requests);
}

// "Update Complete" and a file path skip the check (0 requests). Declining and up-to-date fetch
// the manifest once. A missing Refitter or verprobe.so stops before any fetch.
INSTANTIATE_TEST_SUITE_P(Cases, HandOffNormalStart,
    ::testing::Values(NormalStart { "RestartedByTheUpdater", "Update Complete", Arrangement::Nothing, 0 },
        NormalStart { "StartedWithAFile", "/music/song.mp3", Arrangement::Nothing, 0 },
        NormalStart { "UserDeclines", "", Arrangement::UserDeclines, 1 },
        NormalStart { "UpToDate", "", Arrangement::UpToDate, 1 },
        NormalStart { "NoUpdaterProgram", "", Arrangement::NoUpdaterProgram, 0 },
        NormalStart { "NoUpdateCheckLibrary", "", Arrangement::NoCheckLibrary, 0 }),
    [](::testing::TestParamInfo<NormalStart> const& info) { return std::string(info.param.name); });

TEST_F(UpdateHandOff, AnUpdaterThatCannotBeStartedEndsThePlayer)
{
    // Present but not executable: the start fails (234681) and the player ends.
    std::filesystem::permissions(player.path("Refitter"), std::filesystem::perms(0644));
    // With mode 0644 the mutex is already closed when the start fails, and the player still exits.
    EXPECT_EQ(run_update_hand_off("", setup()), HandOff::Exit);
    EXPECT_EQ(host.mutex_closed, 1);

    std::filesystem::remove(player.path("Refitter"));
    // With Refitter gone, run_updater_launcher throws UpdaterMissing instead of returning a code.
    try {
        run_updater_launcher("", setup());
        FAIL() << "a missing updater program must be an error";
    } catch (CUpdaterException const& error) {
        EXPECT_EQ(error.code(), CUpdaterException::UpdaterMissing);
    }
}

// Runs with no server, launcher or host. Only the exact "Update Complete" gives 2; the lower-case
// form is treated like a file path and gives 1.
TEST(HandOffLauncher, CommandLinesThatStartNothing)
{
    TestInstallation player;
    HandOffSetup const setup { .player_directory = player.directory(), .manifest_url = "http://h/Velmora/Velmora.xml" };
    EXPECT_EQ(run_updater_launcher("Update Complete", setup), 2);
    EXPECT_EQ(run_updater_launcher("update complete", setup), 1);
    EXPECT_EQ(run_updater_launcher("/music/song.mp3", setup), 1);
}

// The host's trailing slash is not doubled before Velmora/Velmora.xml. Without the variable, some
// default URL is used that ends in the same path.
TEST(HandOffLauncher, ManifestUrlFromTheDeployment)
{
    ::setenv("VELMORA_UPDATE_HOST", "http://updates.test:8080/", 1);
    EXPECT_EQ(default_manifest_url(), "http://updates.test:8080/Velmora/Velmora.xml");
    ::unsetenv("VELMORA_UPDATE_HOST");
    EXPECT_TRUE(default_manifest_url().ends_with("/Velmora/Velmora.xml"));
}

} // namespace
} // namespace velmora::player
