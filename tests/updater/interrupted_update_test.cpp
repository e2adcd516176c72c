// An update whose process dies in the middle of replacing files: at every single file
// operation (a copy cut in half where the operation is a copy), on the way to success and on
// the way back from a failed move. Whatever the moment, the next start finds the installation
// as it was or fully updated, with nothing of the updater's left behind.

#include "player/update/update_hand_off.h"
#include "tests/updater/update_fixture.h"
#include "updater/replacement.h"
#include "updater/update_journal.h"
#include "updater/update_paths.h"

#include <fstream>

namespace velmora::updater::testing {
namespace {

namespace fs = std::filesystem;

struct ProcessDied { };

// The real disk, until the chosen operation: the process "dies" there (before a rename or a
// removal, half-way through a copy). Operation 0 never comes.
class DyingFileSystem final : public FileSystem {
public:
    DyingFileSystem(int deadly_operation, std::string failing_move = {})
        : m_deadly(deadly_operation)
        , m_failing_move(std::move(failing_move))
    { }
    int operations() const { return m_count; }

    bool exists(fs::path const& path) override { return m_disk.exists(path); }
    bool remove(fs::path const& path) override
    {
        step();
        return m_disk.remove(path);
    }
    bool copy_new(fs::path const& from, fs::path const& to) override
    {
        step(from, to);
        return m_disk.copy_new(from, to);
    }
    bool copy_over(fs::path const& from, fs::path const& to) override
    {
        step(from, to.string() + std::string(restore_copy_suffix));
        return m_disk.copy_over(from, to);
    }
    bool move(fs::path const& from, fs::path const& to) override
    {
        step();
        return !(!m_failing_move.empty() && from.string().ends_with(m_failing_move)) && m_disk.move(from, to);
    }
    bool create_directories(fs::path const& path) override
    {
        step();
        return m_disk.create_directories(path);
    }
    bool remove_empty_folder(fs::path const& path) override
    {
        step();
        return m_disk.remove_empty_folder(path);
    }
    bool write_file(fs::path const& path, std::string_view contents) override
    {
        step();
        return m_disk.write_file(path, contents);
    }

private:
    void step(fs::path const& copied_from = {}, fs::path const& copied_to = {})
    {
        if (++m_count != m_deadly)
            return;
        if (!copied_from.empty()) {
            std::ifstream in(copied_from, std::ios::binary);
            std::string const content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream(copied_to, std::ios::binary) << content.substr(0, content.size() / 2);
        }
        throw ProcessDied {};
    }

    DiskFileSystem m_disk;
    int m_deadly;
    std::string m_failing_move;
    int m_count { 0 };
};

class InterruptedUpdate : public UpdateFixture {
protected:
    void SetUp() override
    {
        installation.write("a.so", "installed a: " + std::string(40, 'a'));
        installation.write("b.so", "installed b: " + std::string(40, 'b'));
        installation.write("keep.txt", "not in the update");
        installation.write("libv.so.1", "installed library: " + std::string(40, 'v'));
        installation.link("libv.so", "libv.so.1");
        before = files_now();
        before_tree = tree_now();
        updated = before;
        updated["a.so"] = "updated a";
        updated["b.so"] = "updated b";
        updated["libv.so"] = "updated library";
        updated["Skins/New/c.tavio"] = "new c";
    }

    // The installation as it was before each run: the link a link again, no new folder.
    void reset() const
    {
        std::error_code ignored;
        fs::remove_all(installation.path("Skins"), ignored);
        fs::remove(installation.path("libv.so"), ignored);
        installation.link("libv.so", "libv.so.1");
        for (auto const& [name, content] : before)
            if (name != "libv.so")
                installation.write(name, content);
    }

    // The downloads are in place, as after the last one: what remains is the replacement.
    UpdateList downloaded_list() const
    {
        UpdateList list;
        list.base_directory = installation.directory();
        for (auto [name, target] : { std::pair { "a.so", "a.so" }, { "b.so", "b.so" }, { "libv.so", "libv.so" },
                 { "c.tavio", "Skins/New/c.tavio" } })
            list.entries.push_back({ .url = std::string("http://h/") + name, .target = target });
        auto const temporaries = temporary_paths(list);
        installation.write(temporaries[0].filename().string(), "updated a");
        installation.write(temporaries[1].filename().string(), "updated b");
        installation.write(temporaries[2].filename().string(), "updated library");
        installation.write(temporaries[3].filename().string(), "new c");
        return list;
    }

    // Installed files, without the local version file and the updater's working files (which
    // installation.leftovers() lists).
    std::map<std::string, std::string> files_now() const
    {
        auto files = installed();
        for (auto const& name : installation.leftovers())
            files.erase(name);
        return files;
    }

    // The whole tree (kinds, link targets, permissions, contents, folders) in the same way.
    std::map<std::string, std::string> tree_now() const
    {
        auto entries = installation.tree();
        entries.erase("Verstamp.dll");
        for (auto const& name : installation.leftovers())
            entries.erase(name);
        return entries;
    }

    // Runs the replacement until the process dies at the given operation; false when it
    // finished first.
    // Each run starts from the installation as it was.
    bool replace_until_death(int deadly_operation, std::string const& failing_move, int* operations = nullptr)
    {
        reset();
        DyingFileSystem dying(deadly_operation, failing_move);
        auto const list = downloaded_list();
        Replacement replacement(dying, list, temporary_paths(list), std::chrono::milliseconds(0));
        bool died = false;
        try {
            replacement.run();
        } catch (ProcessDied const&) {
            died = true;
        }
        if (operations)
            *operations = dying.operations();
        return died;
    }

    std::map<std::string, std::string> before;
    std::map<std::string, std::string> before_tree;
    std::map<std::string, std::string> updated;
};

TEST_F(InterruptedUpdate, TheNextStartFindsTheInstallationWholeWhereverTheProcessDied)
{
    struct Way {
        char const* name;
        std::string failing_move; // "" on the way to success
        bool succeeds;
    };
    for (auto const& way :
        { Way { "to success", "", true }, Way { "back from a failed move", "c.tavio.upf", false } }) {
        SCOPED_TRACE(way.name);
        int operations = 0;
        ASSERT_FALSE(replace_until_death(0, way.failing_move, &operations));
        EXPECT_EQ(files_now(), way.succeeds ? updated : before);
        if (!way.succeeds) {
            EXPECT_EQ(tree_now(), before_tree) << "the link comes back a link, the new folders go";
        }
        EXPECT_EQ(installation.leftovers(), std::vector<std::string> {});
        ASSERT_GT(operations, 10);

        for (int deadly = 1; deadly <= operations; ++deadly) {
            SCOPED_TRACE("the process dies at operation " + std::to_string(deadly));
            ASSERT_TRUE(replace_until_death(deadly, way.failing_move));

            auto const recovery = recover_installation(installation.directory());
            EXPECT_NE(recovery, Recovery::Failed);
            auto const now = files_now();
            bool const restored = tree_now() == before_tree;
            EXPECT_TRUE(restored || now == updated);
            if (!way.succeeds) {
                EXPECT_EQ(tree_now(), before_tree);
            }
            // Only a death before the journal was first written leaves the downloads, which
            // the next updater run removes as leftovers of an earlier run.
            auto leftovers = installation.leftovers();
            if (recovery == Recovery::NothingToDo)
                std::erase_if(leftovers, [](std::string const& name) { return name.ends_with(".upf"); });
            EXPECT_EQ(leftovers, std::vector<std::string> {});
            for (auto const& name : installation.leftovers())
                fs::remove(installation.path(name));
        }
    }
}

TEST_F(InterruptedUpdate, TheUpdaterAndThePlayerPutItRightAtTheirStart)
{
    struct Start {
        char const* name;
        std::function<void()> run;
    };
    player::HandOffSetup hand_off {
        .player_directory = installation.directory(), .manifest_url = {}, .launcher = &launcher, .host = nullptr
    };
    server.serve(manifest_path,
        "<r><LastVersion><VERSION>1,0,0,5</VERSION></LastVersion><SelfUpdater><FileName>"
        "<FilePolicy>Version</FilePolicy><PolicyValue>0</PolicyValue></FileName></SelfUpdater></r>");
    Start const starts[] = {
        { "RunUpdater", [&] { EXPECT_EQ(run_updater(command(), setup()), 2); } },
        { "RunExecute", [&] { EXPECT_EQ(run_execute(run_execute_key, "Verstamp.dll##", setup()), 1); } },
        { "the player",
            [&] { EXPECT_EQ(player::run_update_hand_off("Update Complete", hand_off), player::HandOff::Continue); } },
    };
    for (auto const& start : starts) {
        SCOPED_TRACE(start.name);
        // Dies about to move the new file into its new folder: every installed target (the
        // link too) is replaced, the folders are made.
        ASSERT_TRUE(replace_until_death(20, ""));
        ASSERT_TRUE(fs::exists(journal_path(installation.directory())));
        ASSERT_TRUE(fs::is_directory(installation.path("Skins/New")));
        ASSERT_EQ(installation.read("libv.so"), "updated library");
        start.run();
        EXPECT_EQ(files_now(), before);
        EXPECT_EQ(tree_now(), before_tree);
        EXPECT_EQ(installation.leftovers(), std::vector<std::string> {});
    }
}

TEST_F(InterruptedUpdate, AnUpdateUnderWayIsLeftAlone)
{
    ASSERT_TRUE(replace_until_death(12, ""));
    auto const interrupted = files_now();
    {
        auto const lock = InstallationLock::try_acquire(installation.directory());
        ASSERT_TRUE(lock);
        EXPECT_FALSE(InstallationLock::try_acquire(installation.directory()));
        EXPECT_EQ(recover_installation(installation.directory()), Recovery::Busy);
        publish({ { .name = "a.so", .target = "a.so", .content = "other a" } });
        EXPECT_EQ(run_updater(command(), setup()), 0);
        EXPECT_TRUE(launcher.started.empty());
        EXPECT_TRUE(server.requests().empty());
        EXPECT_EQ(files_now(), interrupted);
    }
    EXPECT_EQ(recover_installation(installation.directory()), Recovery::Recovered);
    EXPECT_EQ(files_now(), before);
    EXPECT_EQ(tree_now(), before_tree);
}

TEST_F(InterruptedUpdate, AJournalThatCannotBeTrustedTouchesNothing)
{
    auto const outside
        = installation.directory().parent_path() / (installation.directory().filename().string() + "-outside");
    std::ofstream(outside) << "not the updater's";
    std::string const header = "Velmora update journal 1\nphase replacing\n";
    std::string const cases[] = {
        "",
        "Velmora update journal 1\n", // no phase
        "Velmora update journal 1\nphase replacing", // cut: no line break
        "Velmora update journal 2\nphase replacing\n", // another format
        "Velmora update journal 1\nphase sideways\n",
        header + "new %4\n", // cut escape
        header + "new %GG\n",
        header + "new relative/path\n",
        header + "remove " + installation.path("a.so").string() + "\n",
        header + "new " + outside.string() + "\n",
        header + "new " + (installation.path("..") / outside.filename()).string() + "\n",
        header + "new " + std::string("\0x\n", 3),
        header + "folder " + installation.directory().parent_path().string() + "\n",
        header + "folder " + installation.directory().string() + "\n",
    };
    for (auto const& text : cases) {
        SCOPED_TRACE(text);
        installation.write(std::string(journal_file_name), text);
        EXPECT_EQ(recover_installation(installation.directory()), Recovery::Failed);
        EXPECT_EQ(files_now(), before);
        EXPECT_TRUE(fs::exists(outside));
    }
    fs::remove(outside);
}

TEST(UpdateJournal, PathsWithAnyBytesSurviveTheRoundTrip)
{
    UpdateJournal journal;
    journal.phase = UpdateJournal::Phase::Committed;
    journal.targets = { { "/opt/velmora/a\nb%41 c", true }, { "/opt/velmora/\x7F\xEA\xB0\x80", false } };
    journal.downloads = { "/opt/velmora/x.upf" };
    journal.folders = { "/opt/velmora/Skins/New\n", "/opt/velmora/Skins" };
    auto const parsed = UpdateJournal::parse(journal.text());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->phase, journal.phase);
    ASSERT_EQ(parsed->targets.size(), 2u);
    EXPECT_EQ(parsed->targets[0].path, journal.targets[0].path);
    EXPECT_TRUE(parsed->targets[0].installed);
    EXPECT_EQ(parsed->targets[1].path, journal.targets[1].path);
    EXPECT_FALSE(parsed->targets[1].installed);
    EXPECT_EQ(parsed->downloads, journal.downloads);
    EXPECT_EQ(parsed->folders, journal.folders);
}

} // namespace
} // namespace velmora::updater::testing
