// Real updates: manifest and files from a server on 127.0.0.1 into a temporary installation,
// through every ending of RunUpdater and RunExecute.

#include "common/profile.h"
#include "tests/updater/update_fixture.h"
#include "updater/update_exception.h"
#include "updater/update_journal.h"

#include <algorithm>

namespace velmora::updater::testing {
namespace {

// Each test starts from an installation holding a.so, b.so and keep.txt. Expectations are built
// from installed(), which takes its snapshot without Verstamp.dll.
class UpdateFlow : public UpdateFixture {
protected:
    // SetUp runs after the fixture's members exist, so these files are in the temporary
    // installation before any publish or run_updater call.
    void SetUp() override
    {
        installation.write("a.so", "installed a");
        installation.write("b.so", "installed b");
        // keep.txt is the target of the "Exist" entry in three_files. Because the file is present,
        // that entry is dropped and its content "x" must never reach the file.
        installation.write("keep.txt", "not in the update");
    }

    // Three files to download (two replace installed files, one is new in a new folder) and
    // entries the language filter, the policies and the target check drop.
    std::vector<PublishedFile> three_files() const
    {
        // Three of the six entries survive: korean.so is dropped by its language, keep.txt by its
        // Exist policy and escape.so by its target. That is why the counters run "1/3" to "3/3".
        return {
            { .name = "a.so", .target = "a.so", .content = "updated a" },
            { .name = "b.so", .target = "b.so", .content = "updated b" },
            { .name = "korean.so", .target = "korean.so", .content = "x", .language = "KOREAN_STANDARD" },
            { .name = "keep.txt", .target = "keep.txt", .content = "x", .policy = "Exist" },
            { .name = "escape.so", .target = "../escape.so", .content = "x" },
            { .name = "c.tavio", .target = "Skins/New/c.tavio", .content = "new c" },
        };
    }

    // Builds on installed() as it is at call time, so keep.txt and any file a test wrote stay as
    // they were; only the three downloaded targets change.
    std::map<std::string, std::string> updated_installation() const
    {
        auto expected = installed();
        expected["a.so"] = "updated a";
        expected["b.so"] = "updated b";
        expected["Skins/New/c.tavio"] = "new c";
        return expected;
    }

    // Checks the last launch rather than the first, since a test may run the updater more than
    // once. main_program_arguments reports what the started program actually received.
    void expect_main_program_started()
    {
        // Stops the helper here when nothing was launched, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(launcher.started.empty());
        EXPECT_EQ(launcher.started.back().program, installation.path("velmora"));
        EXPECT_EQ(launcher.started.back().working_directory, installation.directory());
        auto const arguments = installation.main_program_arguments();
        // An empty result means the program never ran; this guard protects the dereference below.
        ASSERT_TRUE(arguments) << "the main program did not start";
        EXPECT_EQ(*arguments, std::vector<std::string> { "Update Complete" });
    }
};

TEST_F(UpdateFlow, ThreeFilesAreDownloadedAndPutInPlace)
{
    publish(three_files());
    // run_updater fills result through the pointer; the expectations below read replaced from it.
    UpdateRunResult result;
    EXPECT_EQ(run_updater(command(), setup(), &result), 1);

    EXPECT_TRUE(result.replaced);
    EXPECT_EQ(installed(), updated_installation());
    EXPECT_TRUE(installation.leftovers().empty());
    EXPECT_EQ(presenter.counters, (std::vector<std::string> { "1/3", "2/3", "3/3" }));
    // The presenter records only changed values. The expected 0 to 3 sequence therefore means the
    // bar starts at 0 and moves once for each of the three files.
    EXPECT_EQ(presenter.overall, (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_TRUE(presenter.messages().empty());
    expect_main_program_started();
    // The target "../escape.so" would land in the installation's parent folder; its absence there
    // shows the entry was refused.
    EXPECT_FALSE(std::filesystem::exists(installation.directory().parent_path() / "escape.so"));

    // The language and the program survive an update that replaces the local version file.
    auto const version_file = installation.path("Verstamp.dll");
    // Verstamp.dll is rewritten by the update, yet these LANG and EXCUTE values must read back
    // unchanged afterwards.
    EXPECT_EQ(common::get_profile_int("LANG", "Lang", 0, version_file), 18);
    EXPECT_EQ(common::get_profile_string("EXCUTE", "Run", "", version_file), "velmora");
}

TEST_F(UpdateFlow, ReplacedFilesKeepTheirPermissionsAndNewProgramsAreExecutable)
{
    // Sets a specific mode before the update; the replaced a.so must end with exactly the same
    // mode.
    std::filesystem::permissions(installation.path("a.so"), std::filesystem::perms(0750));
    publish({ { .name = "a.so", .target = "a.so", .content = "updated a" },
        { .name = "tool", .target = "bin/tool", .content = "#!/bin/sh\nexit 0\n" } });
    EXPECT_EQ(run_updater(command(), setup()), 1);
    auto const mode = [&](char const* name) { return std::filesystem::status(installation.path(name)).permissions(); };
    EXPECT_EQ(mode("a.so"), std::filesystem::perms(0750));
    // bin/tool is new and sits in a new folder. Only the owner execute bit is checked, so other
    // mode bits may vary.
    EXPECT_NE(mode("bin/tool") & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
}

// All rows share one fixture, so state carries over between them. launcher.started is cleared for
// each row, and each row compares the installation with its own state just before the run.
TEST_F(UpdateFlow, EndingsWithoutAnUpdate)
{
    struct Case {
        char const* name;
        std::string manifest; // "" publishes nothing
        // The name placed after "##" in the command. "Missing.dll" names no file, yet that row
        // still expects 2 and a started main program.
        char const* version_file;
        int result;
        bool main_started;
    };
    // Each manifest drops or alters one element. The table shows which of these endings return 2
    // and which return 0.
    std::string const up_to_date
        = "<r><LastVersion><VERSION>1,0,0,5</VERSION></LastVersion><SelfUpdater><FileName>"
          "<FilePolicy>Version</FilePolicy><PolicyValue>0</PolicyValue></FileName></SelfUpdater></r>";
    std::string const no_self_updater = "<r><LastVersion><VERSION>1,0,0,6</VERSION></LastVersion></r>";
    std::string const no_last_version = "<r><SelfUpdater><FileName><FilePolicy>Version</FilePolicy>"
                                        "<PolicyValue>0</PolicyValue></FileName></SelfUpdater></r>";
    std::string const self_not_version = "<r><LastVersion><VERSION>1,0,0,6</VERSION></LastVersion><SelfUpdater>"
                                         "<FileName><FilePolicy>Size</FilePolicy></FileName></SelfUpdater></r>";
    std::string const no_update_files
        = "<r><LastVersion><VERSION>1,0,0,6</VERSION></LastVersion><SelfUpdater><FileName>"
          "<FilePolicy>Version</FilePolicy><PolicyValue>0</PolicyValue></FileName></SelfUpdater></r>";
    // Every row expects exactly one launch and no change to any installed file.
    Case const cases[] = {
        { "up to date", up_to_date, "Verstamp.dll", 2, true },
        { "no local version file", up_to_date, "Missing.dll", 2, true },
        { "manifest missing", "", "Verstamp.dll", 0, true },
        { "no SelfUpdater", no_self_updater, "Verstamp.dll", 0, true },
        { "no LastVersion", no_last_version, "Verstamp.dll", 0, true },
        { "SelfUpdater not by version", self_not_version, "Verstamp.dll", 0, true },
        { "no UpdateFiles", no_update_files, "Verstamp.dll", 0, true },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        launcher.started.clear();
        // refuse makes the manifest request fail; this is the "manifest missing" row.
        if (row.manifest.empty())
            server.refuse(manifest_path);
        else
            server.serve(manifest_path, row.manifest);
        auto const before = installed();
        // Same command form as command(), with the version file name swapped in for each row.
        std::string const text = server.url(manifest_path) + "@@plovite Auto Updater##" + row.version_file + "$$3";
        EXPECT_EQ(run_updater(text, setup()), row.result);
        EXPECT_EQ(launcher.started.size(), row.main_started ? 1u : 0u);
        EXPECT_EQ(installed(), before);
    }
}

// Covers texts that are empty, that lack the "@@" part, or that name another program after "@@".
// Each returns 0, launches nothing and sends no request, even though a manifest is published.
TEST_F(UpdateFlow, NotForUsStartsNothing)
{
    publish(three_files());
    for (char const* text : { "", "http://h/m.xml##Verstamp.dll", "http://h/m.xml@@another program##Verstamp.dll" })
        EXPECT_EQ(run_updater(text, setup()), 0) << text;
    EXPECT_TRUE(launcher.started.empty());
    // An empty request list shows that not even the manifest was fetched.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdateFlow, UnreachableServerStillStartsTheMainProgram)
{
    // Nothing listens on closed_port(), so the manifest fetch fails. The run still returns 0 and
    // starts the main program.
    std::string const text = "http://127.0.0.1:" + std::to_string(closed_port()) + manifest_path
        + "@@plovite Auto Updater##Verstamp.dll$$3";
    EXPECT_EQ(run_updater(text, setup()), 0);
    expect_main_program_started();
}

TEST_F(UpdateFlow, NothingLeftToDownloadIsACompletedUpdate)
{
    // The only entry is dropped by its Exist policy, so nothing is downloaded. The run still
    // returns 1 and starts the main program.
    publish({ { .name = "keep.txt", .target = "keep.txt", .content = "x", .policy = "Exist" } });
    auto const before = installed();
    EXPECT_EQ(run_updater(command(), setup()), 1);
    EXPECT_EQ(installed(), before);
    // Only the manifest was requested, never a /files/ path.
    EXPECT_EQ(server.requests(), std::vector<std::string> { manifest_path });
    expect_main_program_started();
}

// The installed Uplift.so carries 1,0,0,1 and the manifest's SelfUpdater names 1,0,0,2. The run
// returns 3, replaces only the library, leaves a.so as installed and starts nothing.
TEST_F(UpdateFlow, SelfUpdateReplacesTheUpdaterLibraryOnly)
{
    installation.write("Uplift.so", versioned_elf(1, 0, 0, 1));
    publish(three_files(), "1,0,0,2");
    server.serve("/files/Uplift.so", versioned_elf(1, 0, 0, 2));
    EXPECT_EQ(run_updater(command(), setup()), 3);
    EXPECT_EQ(installation.read("Uplift.so"), versioned_elf(1, 0, 0, 2));
    EXPECT_EQ(installation.read("a.so"), "installed a");
    EXPECT_TRUE(installation.leftovers().empty());
    EXPECT_TRUE(launcher.started.empty());

    // The new library is up to date with the manifest: the next run updates the files.
    EXPECT_EQ(run_updater(command(), setup()), 1);
    // installed() includes Uplift.so, so after the second run the expected tree holds both the
    // updated files and the new library.
    EXPECT_EQ(installed(), [&] {
        auto expected = updated_installation();
        expected["Uplift.so"] = versioned_elf(1, 0, 0, 2);
        return expected;
    }());
}

TEST_F(UpdateFlow, SelfUpdateEntryWithoutTargetIsRefused)
{
    installation.write("Uplift.so", versioned_elf(1, 0, 0, 1));
    // The self-update target "../Uplift.so" leaves the installation. The run returns 0, keeps the
    // 1,0,0,1 library and still starts the main program once.
    server.serve(manifest_path,
        "<r><LastVersion><VERSION>1,0,0,6</VERSION></LastVersion><SelfUpdater><FileName>"
        "<FilePolicy>Version</FilePolicy><PolicyValue>1,0,0,2</PolicyValue>"
        "<FileUrl>http://127.0.0.1:1/Uplift.so</FileUrl><FileTarget>../Uplift.so</FileTarget>"
        "</FileName></SelfUpdater><UpdateFiles/></r>");
    EXPECT_EQ(run_updater(command(), setup()), 0);
    EXPECT_EQ(installation.read("Uplift.so"), versioned_elf(1, 0, 0, 1));
    EXPECT_EQ(launcher.started.size(), 1u);
}

// Describes one parameter row: the file operation that fails and on which path suffix, whether
// b.so's download is refused, and the failure_code the result must carry.
struct Fault {
    char const* name;
    Operation operation;
    char const* path_suffix;
    bool refuse_second_download;
    int failure_code;
};

class UpdateFault : public UpdateFlow, public ::testing::WithParamInterface<Fault> { };

// Every failure leaves each installed file as it was or as the update has it, removes every
// temporary and backup file, and still starts the main program with "Update Complete".
TEST_P(UpdateFault, LeavesTheInstallationWholeOrUpdated)
{
    // files.fail arms the faulty file system before publishing; it stays armed for the whole run,
    // since setup() hands the updater &files.
    auto const& fault = GetParam();
    files.fail(fault.operation, fault.path_suffix);
    // A library installed as a symbolic link to its versioned file is replaced too.
    installation.write("libv.so.1", "installed library");
    // libv.so is a link to libv.so.1, and the extra published entry targets the link name.
    installation.link("libv.so", "libv.so.1");
    auto published = three_files();
    published.push_back({ .name = "libv.so", .target = "libv.so", .content = "updated library" });
    publish(published);
    if (fault.refuse_second_download)
        server.refuse("/files/b.so");
    // Compares tree() rather than snapshot(). The byte-for-byte check below relies on it to tell
    // links and folders apart; Verstamp.dll is removed as in installed().
    auto const whole_tree = [this] {
        auto tree = installation.tree();
        tree.erase("Verstamp.dll");
        return tree;
    };
    auto const before = installed();
    auto const before_tree = whole_tree();

    UpdateRunResult result;
    EXPECT_EQ(run_updater(command(), setup(), &result), 1);
    auto const after = installed();
    // The first check states the general promise. The next one is stricter, because every row here
    // must end with the installation unchanged.
    EXPECT_TRUE(after == before || after == updated_installation());
    EXPECT_EQ(after, before) << "every fault here ends before the installation changes for good";
    // Byte for byte: the link is a link to the same file again, no folder made for the update
    // is left.
    EXPECT_EQ(whole_tree(), before_tree);
    // Every row returns 1 from run_updater; the fault shows up only in failure_code.
    EXPECT_EQ(result.failure_code, fault.failure_code);
    EXPECT_EQ(installation.leftovers(), std::vector<std::string> {});
    // Rows with code 0 expect no message, and every other row expects exactly "Update Fail".
    auto const expected_messages
        = fault.failure_code != 0 ? std::vector<std::string> { "Update Fail" } : std::vector<std::string> {};
    EXPECT_EQ(presenter.messages(), expected_messages);
    expect_main_program_started();
}

// The name lambda turns each row's name into the test name, so names must be unique and valid as
// test identifiers.
INSTANTIATE_TEST_SUITE_P(EveryStep, UpdateFault,
    ::testing::Values(Fault { "SecondOfThreeDownloadsFails", Operation::Remove, "", true, 0 },
        Fault { "BackupCannotBeMade", Operation::CopyNew, "b.so", false, BackupNotCreated },
        Fault { "BackupCutShort", Operation::CopyNewCutShort, "b.so", false, BackupNotCreated },
        Fault { "LinkBackupCannotBeMade", Operation::CopyNew, "libv.so", false, BackupNotCreated },
        Fault { "MoveOntoTheLinkFails", Operation::Move, "libv.so.upf", false, TemporaryNotMoved },
        Fault { "TargetCannotBeDeleted", Operation::Remove, "/b.so", false, TargetNotDeleted },
        Fault { "LastMoveFails", Operation::Move, "c.tavio.upf", false, TemporaryNotMoved },
        Fault { "FirstMoveFails", Operation::Move, "a.so.upf", false, TemporaryNotMoved },
        Fault { "FolderCannotBeCreated", Operation::CreateDirectories, "Skins/New", false, TemporaryNotMoved },
        Fault { "JournalCannotBeWritten", Operation::WriteFile, "Uplift.lfjournal", false, BackupNotCreated }),
    [](::testing::TestParamInfo<Fault> const& info) { return std::string(info.param.name); });

// The last move fails and the rollback cannot copy b.so's backup back, so b.so.lfbak and the
// journal remain. A later run must not start a new update over them, and recover_installation must
// then restore everything.
TEST_F(UpdateFlow, ABackupThatCannotBeRestoredIsKept)
{
    publish(three_files());
    files.fail(Operation::Move, "c.tavio.upf");
    // Make the copy back of b.so fail too: its backup must stay, holding the installed file.
    struct TwoFaults final : FileSystem {
        FaultyFileSystem& inner;
        explicit TwoFaults(FaultyFileSystem& files)
            : inner(files)
        { }
        bool exists(std::filesystem::path const& path) override { return inner.exists(path); }
        bool remove(std::filesystem::path const& path) override { return inner.remove(path); }
        bool copy_new(std::filesystem::path const& from, std::filesystem::path const& to) override
        {
            return inner.copy_new(from, to);
        }
        bool copy_over(std::filesystem::path const& from, std::filesystem::path const& to) override
        {
            // Short-circuit evaluation means the inner copy is never tried for b.so's backup.
            return !from.string().ends_with("b.so.lfbak") && inner.copy_over(from, to);
        }
        bool move(std::filesystem::path const& from, std::filesystem::path const& to) override
        {
            return inner.move(from, to);
        }
        bool create_directories(std::filesystem::path const& path) override { return inner.create_directories(path); }
        bool remove_empty_folder(std::filesystem::path const& path) override { return inner.remove_empty_folder(path); }
        bool write_file(std::filesystem::path const& path, std::string_view contents) override
        {
            return inner.write_file(path, contents);
        }
    } two_faults(files);
    auto update_setup = setup();
    // Only this setup uses the wrapper; setup() on its own still passes &files.
    update_setup.files = &two_faults;
    auto const before = installed();
    UpdateRunResult result;
    EXPECT_EQ(run_updater(command(), update_setup, &result), 1);
    EXPECT_EQ(result.failure_code, TemporaryNotMoved);
    // a.so was copied back, so only b.so's restore failed.
    EXPECT_EQ(installation.read("a.so"), "installed a");
    EXPECT_EQ(installation.read("b.so.lfbak"), "installed b");
    auto leftovers = installation.leftovers();
    // Sorted so the comparison does not depend on the order in which leftovers() lists the files.
    std::ranges::sort(leftovers);
    EXPECT_EQ(leftovers, (std::vector<std::string> { "Uplift.lfjournal", "b.so.lfbak" }));

    // While the backup still cannot be put back, a new update would take the journal that
    // names it: none is started, and the main program is.
    files.fail(Operation::Move, "");
    publish({ { .name = "a.so", .target = "a.so", .content = "other a" } });
    launcher.started.clear();
    // With the old journal still present, the run returns 0. It leaves a.so and the leftovers
    // untouched and starts the main program once.
    EXPECT_EQ(run_updater(command(), update_setup), 0);
    EXPECT_EQ(installation.read("a.so"), "installed a");
    EXPECT_EQ(installation.leftovers(), leftovers);
    EXPECT_EQ(launcher.started.size(), 1u);

    // The journal stays with the backup, so the next start puts the file back.
    EXPECT_EQ(recover_installation(installation.directory()), Recovery::Recovered);
    EXPECT_EQ(installed(), before);
    EXPECT_EQ(installation.leftovers(), std::vector<std::string> {});
}

TEST_F(UpdateFlow, ADownloadThatCannotBeRemovedEndsLikeAnUpdateError)
{
    // With b.so refused the update stops, and removing a.so's downloaded temporary also fails.
    // This run returns 0, whereas the SecondOfThreeDownloadsFails row returns 1.
    publish(three_files());
    server.refuse("/files/b.so");
    files.fail(Operation::Remove, "a.so.upf");
    auto const before = installed();
    EXPECT_EQ(run_updater(command(), setup()), 0);
    auto after = installed();
    // erase returns 1 only if a.so.upf is still in the installation.
    EXPECT_EQ(after.erase("a.so.upf"), 1u); // the one file that could not be removed
    EXPECT_EQ(after, before);
    expect_main_program_started();
}

TEST_F(UpdateFlow, ADownloadOutlastingItsTimeLimitFails)
{
    publish(three_files());
    // stall keeps b.so's response open, so only the download limit can end that download.
    server.stall("/files/b.so");
    // Set before setup() is called below, because setup() copies timing into the run's setup.
    timing.download_limit = std::chrono::milliseconds(300);
    auto const before = installed();
    auto const started = std::chrono::steady_clock::now();
    // The 300 ms limit ends the stalled download, and the run still returns 1. The 5 second bound
    // shows it did not wait on the connection's 10 second total timeout.
    EXPECT_EQ(run_updater(command(), setup()), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(installed(), before);
    EXPECT_TRUE(installation.leftovers().empty());
}

TEST_F(UpdateFlow, ADownloadOfUnknownSizeLeavesTheFileBarAtZero)
{
    // publish({}) serves /files/Uplift.so and a first manifest; the serve call below then replaces
    // that manifest with a hand-written one.
    publish({});
    server.serve(manifest_path,
        "<r><LastVersion><VERSION>1,0,0,6</VERSION></LastVersion><SelfUpdater><FileName>"
        "<FilePolicy>Version</FilePolicy><PolicyValue>0</PolicyValue></FileName></SelfUpdater>"
        "<UpdateFiles><FileName><FileLanguage>All</FileLanguage><FilePolicy>Always</FilePolicy>"
        "<FileUrl>"
            + server.url("/unsized/big.bin")
            + "</FileUrl><FileTarget>big.bin</FileTarget>"
              "</FileName></UpdateFiles></r>");
    std::string const content(300000, 'z');
    // Without a length the file percent cannot be computed and stays 0, yet all 300000 bytes must
    // still arrive.
    server.serve_without_length("/unsized/big.bin", content);
    EXPECT_EQ(run_updater(command(), setup()), 1);
    EXPECT_EQ(installation.read("big.bin"), content);
    EXPECT_EQ(presenter.largest_file_percent, 0);
    EXPECT_EQ(presenter.counters, std::vector<std::string> { "1/1" });
}

TEST_F(UpdateFlow, PostUpdateActions)
{
    installation.write("news.txt", "old news");
    installation.write("Skins/Default.tavio", "unpacked default skin");
    // The update puts news.txt and initReg.reg in place. The expectations show the follow-up
    // actions: news.txt is opened, initReg.reg is imported and Skins/Default.tavio is removed.
    publish({ { .name = "news.dnf", .target = "news.txt", .content = "what is new" },
        { .name = "initReg.dnf",
            .target = "initReg.reg",
            .content
            = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\SoftWare\\Lumenfold\\Velmora]\r\n"
              "\"Skin\"=\"Ocean\"\r\n" } });
    std::vector<std::filesystem::path> imported;
    auto update_setup = setup();
    // Records the imported file and returns 1; the result then reports registry_imported.
    update_setup.import_registry = [&](std::filesystem::path const& file) {
        imported.push_back(file);
        return 1;
    };
    UpdateRunResult result;
    EXPECT_EQ(run_updater(command(), update_setup, &result), 1);
    EXPECT_EQ(launcher.opened, std::vector<std::filesystem::path> { installation.path("news.txt") });
    EXPECT_EQ(imported, std::vector<std::filesystem::path> { installation.path("initReg.reg") });
    EXPECT_TRUE(result.post_update.news_opened);
    EXPECT_TRUE(result.post_update.registry_imported);
    EXPECT_TRUE(result.post_update.default_skin_removed);
    // read gives a false value because the default skin file is gone.
    EXPECT_FALSE(installation.read("Skins/Default.tavio"));
}

TEST_F(UpdateFlow, RunExecuteStartsTheMainProgramWithoutChecking)
{
    // The installation's version file is named TQSVersion.dll, and the "##" text names none. The
    // program is still found from program_directory.
    TestInstallation old_style({ .version_file_name = "TQSVersion.dll" });
    auto execute_setup = setup();
    execute_setup.program_directory = old_style.directory();
    // A key of -1 returns 0 and starts nothing; run_execute_key starts velmora with "Update
    // Complete". Neither call contacts the server.
    EXPECT_EQ(run_execute(-1, "##", execute_setup), 0);
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_EQ(run_execute(run_execute_key, "##", execute_setup), 1);
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].program, old_style.path("velmora"));
    EXPECT_EQ(old_style.main_program_arguments(), std::vector<std::string> { "Update Complete" });
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdateFlow, AMissingMainProgramIsReported)
{
    std::filesystem::remove(installation.path("velmora"));
    // With velmora removed, the run still returns 1 but reports both messages, in this order.
    EXPECT_EQ(run_execute(run_execute_key, "Verstamp.dll##", setup()), 1);
    EXPECT_EQ(presenter.messages(), (std::vector<std::string> { "cannot Run velmora", "Run MainProgram Fail" }));
}

} // namespace
} // namespace velmora::updater::testing
