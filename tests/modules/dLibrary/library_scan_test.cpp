// Scanning the library's folders with songs made by ffmpeg: what is found and read, a re-scan
// that reads only what changed, vanished files, the scanner's thread and its progress, and the
// folder watcher that notices files appearing while the player runs.

#include "common/messages.h"
#include "modules/PlayList/model/tag_reader.h"
#include "modules/dLibrary/model/folder_watcher.h"
#include "modules/dLibrary/model/library_scan.h"
#include "tests/common/scratch_directory.h"
#include "tests/modules/PlayList/audio_material.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace velmora::library::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using velmora::playlist::test::make_song;
using velmora::test::ScratchDirectory;

// Polls the condition every 10 ms until it holds or the limit has passed, and returns false on
// timeout so that an ASSERT ends the test instead of letting it hang; the default of 20 s leaves
// room for slow ffmpeg-made files.
template<typename Condition> bool wait_for(Condition condition, std::chrono::milliseconds limit = 20s)
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class LibraryScanTest : public ::testing::Test {
protected:
    // Each test gets a fresh scratch tree with music/deeper already made and its own database file
    // in that tree, so no songs or counts carry over between tests.
    LibraryScanTest()
    {
        fs::create_directories(m_directory / "music" / "deeper");
        auto opened = LibraryDatabase::open(m_directory / "library.db");
        EXPECT_TRUE(opened) << opened.error();
        m_database.emplace(std::move(*opened));
        // Every tag read goes through this wrapper, so m_reads tells how many files a scan
        // actually opened rather than skipped as unchanged.
        m_reader = [this](std::string_view path) {
            ++m_reads;
            return playlist::read_tags(path);
        };
    }
    std::string music() const { return (m_directory / "music").string(); }

    ScratchDirectory m_directory;
    // Kept in an optional so it can be filled only after open() has been checked.
    std::optional<LibraryDatabase> m_database;
    std::atomic<int> m_reads { 0 };
    TagReader m_reader;
};

// ScanCounts is compared as three numbers; here the middle one counts the files that were read. On
// the first scan the three songs are found and read and nothing is dropped, which gives {3, 3, 0}.
TEST_F(LibraryScanTest, FindsEverySongBelowItsFoldersAndReadsOnlyWhatChanged)
{
    make_song(m_directory / "music" / "one.mp3", 2, { { "title", "Morning Light" }, { "artist", "Aria" } });
    make_song(m_directory / "music" / "deeper" / "two.ogg", 3,
        { { "title", "Evening Rain" }, { "artist", "Aria" }, { "album", "Dawn" }, { "track", "4" } });
    make_song(m_directory / "music" / "deeper" / "untagged.wav", 1);
    std::ofstream(m_directory / "music" / "notes.txt") << "no song";
    std::ofstream(m_directory / "music" / "track01.cda") << "a disc's track";
    // A link from deeper/loop back to music: a scanner that followed it would come back round to
    // the same songs, so counting only three songs shows it is skipped.
    fs::create_directory_symlink(m_directory / "music", m_directory / "music" / "deeper" / "loop");

    std::vector<std::pair<std::size_t, std::size_t>> progress;
    auto counts = scan_folders(*m_database, { music() }, m_reader,
        [&](std::size_t done, std::size_t total) { progress.emplace_back(done, total); });
    ASSERT_TRUE(counts) << counts.error();
    EXPECT_EQ(*counts, (ScanCounts { 3, 3, 0 })) << "the link back up is not followed";
    EXPECT_EQ(progress.back(), (std::pair<std::size_t, std::size_t> { 3, 3 }));

    auto two = m_database->song((m_directory / "music" / "deeper" / "two.ogg").string());
    ASSERT_TRUE(two);
    EXPECT_EQ(two->title, "Evening Rain");
    EXPECT_EQ(two->album, "Dawn");
    EXPECT_EQ(two->track, 4);
    EXPECT_EQ(two->length_seconds, 3);
    EXPECT_FALSE(two->lyrics);
    auto untagged = m_database->song((m_directory / "music" / "deeper" / "untagged.wav").string());
    ASSERT_TRUE(untagged);
    // With no title tag, the file's name without its extension is stored as the title.
    EXPECT_EQ(untagged->title, "untagged") << "the file's name stands for a missing title";

    // Nothing changed: nothing is read or written.
    m_reads = 0;
    // The progress callback is optional, so this scan passes none.
    counts = scan_folders(*m_database, { music() }, m_reader);
    ASSERT_TRUE(counts);
    EXPECT_EQ(*counts, (ScanCounts { 3, 0, 0 }));
    EXPECT_EQ(m_reads, 0);

    // One file changes, one goes, one comes.
    make_song(m_directory / "music" / "one.mp3", 4, { { "title", "Morning Light (long)" } });
    fs::remove(m_directory / "music" / "deeper" / "untagged.wav");
    make_song(m_directory / "music" / "three.mp3", 1, { { "title", "Night Drive" } });
    // Here one.mp3 was rewritten, three.mp3 is new and untagged.wav is gone. That leaves three
    // songs, two reads (the changed file and the new one) and one removal, which gives {3, 2, 1}.
    counts = scan_folders(*m_database, { music() }, m_reader);
    ASSERT_TRUE(counts);
    EXPECT_EQ(*counts, (ScanCounts { 3, 2, 1 }));
    EXPECT_EQ(m_reads, 2);
    EXPECT_EQ(m_database->song((m_directory / "music" / "one.mp3").string())->title, "Morning Light (long)");
    EXPECT_FALSE(m_database->song((m_directory / "music" / "deeper" / "untagged.wav").string()));
    EXPECT_EQ(m_database->song_count(), 3);
}

// The missing folder comes first in the list, and the song in the readable folder is still read.
TEST_F(LibraryScanTest, AFolderThatCannotBeReadLeavesTheRestAlone)
{
    make_song(m_directory / "music" / "one.mp3", 1);
    auto counts = scan_folders(*m_database, { (m_directory / "missing").string(), music() }, m_reader);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->read, 1u);
}

// The scanner opens its own connection from the database path. Each read sleeps 150 ms, so four
// songs take at least 600 ms, long enough for several wakes to arrive during the scan.
TEST_F(LibraryScanTest, TheScannerScansOnItsThreadTellsItsProgressAndStopsWhenAsked)
{
    for (int index = 0; index < 4; ++index)
        make_song(m_directory / "music" / ("song" + std::to_string(index) + ".mp3"), 1);
    std::atomic<int> wakes { 0 };
    std::mutex mutex;
    std::vector<std::size_t> seen_done;
    // The callback reads this pointer atomically because it runs on the scanner's thread. Until
    // the pointer is set below, a wake records nothing.
    std::atomic<LibraryScanner*> observed { nullptr };
    auto slow_reader = [&](std::string_view path) {
        std::this_thread::sleep_for(150ms); // slow enough for the progress to show
        return playlist::read_tags(path);
    };
    // The wake comes from the scanner's thread; the status may be asked for there too.
    auto scanner = std::make_unique<LibraryScanner>(m_directory / "library.db", slow_reader, [&] {
        ++wakes;
        if (auto* scanning = observed.load()) {
            std::lock_guard lock(mutex);
            seen_done.push_back(scanning->status().done);
        }
    });
    observed = scanner.get();
    scanner->request({ music() });
    // The status must already report scanning straight after request returns, before the thread
    // has read anything.
    EXPECT_TRUE(scanner->status().scanning) << "from the request on";
    ASSERT_TRUE(wait_for([&] { return scanner->status().finished_scans == 1; }));
    auto const status = scanner->status();
    EXPECT_FALSE(status.scanning);
    EXPECT_EQ(status.last, (ScanCounts { 4, 4, 0 }));
    EXPECT_EQ(status.done, 4u);
    EXPECT_EQ(status.total, 4u);
    EXPECT_TRUE(status.error.empty());
    {
        std::lock_guard lock(mutex);
        // At least three recorded wakes are required, and their done values must never go down.
        EXPECT_GE(seen_done.size(), 3u) << "woken while it scanned, and at its end";
        EXPECT_TRUE(std::ranges::is_sorted(seen_done));
    }
    // This is the fixture's separate connection, so the check shows the scanner's writes reached
    // the database file.
    EXPECT_EQ(m_database->song_count(), 4) << "the panel's own connection sees the songs";

    // A new scan of many slow files ends at the next file when the scanner goes.
    for (int index = 0; index < 4; ++index)
        make_song(m_directory / "music" / ("more" + std::to_string(index) + ".mp3"), 1);
    scanner->request({ music() });
    // The wait only ends once the second scan has finished a file, so the scanner is destroyed in
    // the middle of its work.
    ASSERT_TRUE(wait_for([&] { return scanner->status().done >= 1; }));
    auto const started = std::chrono::steady_clock::now();
    scanner.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    // At least five songs must remain: the four from the first scan plus one or more read before
    // the reset.
    EXPECT_GE(m_database->song_count(), 5) << "what was read before is kept";
}

TEST_F(LibraryScanTest, TheWatcherNoticesSongsAndFoldersAppearingAndVanishing)
{
    std::atomic<int> changes { 0 };
    FolderWatcher watcher([&] { ++changes; });
    ASSERT_TRUE(watcher.available());
    watcher.watch({ music() });
    // Events that happen before the watcher's thread has made its watches could be missed, so the
    // test waits first.
    std::this_thread::sleep_for(100ms); // the watches are made on the watcher's thread

    std::ofstream(m_directory / "music" / "notes.txt") << "not a song";
    // Waiting past the quiet period gives any notice time to arrive; a text file must produce
    // none.
    std::this_thread::sleep_for(FolderWatcher::quiet_period + 300ms);
    EXPECT_EQ(changes, 0) << "only songs and folders count";

    make_song(m_directory / "music" / "deeper" / "new.mp3", 1);
    ASSERT_TRUE(wait_for([&] { return changes >= 1; }, 5s));
    // Writing one song can raise several file events, and the wait lets them all settle. They are
    // expected to come out as one or two notices.
    std::this_thread::sleep_for(FolderWatcher::quiet_period + 200ms);
    int const after_song = changes;
    EXPECT_LE(after_song, 2) << "a burst of changes is told about once";

    // A folder made now is watched too.
    fs::create_directories(m_directory / "music" / "new folder");
    // Creating the folder is itself a change, and it also gets a watch of its own.
    ASSERT_TRUE(wait_for([&] { return changes > after_song; }, 5s));
    int const after_folder = changes;
    // The pause gives the watcher time to add the new folder's watch before a song appears inside
    // it.
    std::this_thread::sleep_for(100ms);
    make_song(m_directory / "music" / "new folder" / "inside.ogg", 1);
    ASSERT_TRUE(wait_for([&] { return changes > after_folder; }, 5s));
    int const after_inside = changes;
    // Removing a song counts as a change just as adding one does.
    fs::remove(m_directory / "music" / "new folder" / "inside.ogg");
    ASSERT_TRUE(wait_for([&] { return changes > after_inside; }, 5s));
}

} // namespace
} // namespace velmora::library::test
