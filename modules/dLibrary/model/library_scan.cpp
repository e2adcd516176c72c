/*
 * Keeps the library in step with the folders on disk, working on a thread of its own.
 * LibraryScanner's thread waits for a request, opens its own database connection on first use and
 * runs scan_folders. For each folder, scan_folders lists the song files with their modification
 * time and size, removes stored songs no longer found, and reads tags only for files that are new
 * or changed. read_and_store reads files on helper threads, while the scanning thread alone
 * writes, in batches of one transaction each. The status is shared under m_mutex; the wake
 * callback runs at most once per 100 ms while reading and once after each scan.
 */
#include "modules/dLibrary/model/library_scan.h"

#include "common/codepage.h"
#include "common/song_kind.h"
#include "common/trace.h"
#include "modules/PlayList/model/song_location.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace velmora::library {

namespace {

namespace fs = std::filesystem;

// Songs are stored in batches, each batch one transaction.
constexpr std::size_t batch_size = 256;
// Caps the number of threads reading tags at once, the scanning thread included.
constexpr std::size_t max_readers = 4;
// Progress wakes are at least this far apart, so the window is not flooded with posts.
constexpr auto wake_interval = std::chrono::milliseconds(100);

bool is_song_file(std::string_view path)
{
    auto const format = common::format_of(path);
    // A CD track's shortcut names a disc that comes and goes: it is no song of a library.
    return format != common::SongFormat::Unknown && format != common::SongFormat::CdTrack;
}

std::string utf8(std::string const& text)
{
    // Tags come in the active code page and the database stores UTF-8.
    return common::active_code_page() == common::CodePage::Utf8 ? text : common::to_utf8(text);
}

std::optional<FileState> state_of(std::string const& path)
{
    struct stat status { };
    // Anything that cannot be stat'ed or is not a regular file gives no state and is left out of
    // the listing.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // The modification time in nanoseconds; for example, 10 s and 5 ns give 10000000005. A change
    // in either this or the size marks the file as changed.
    return FileState { std::int64_t { status.st_mtim.tv_sec } * 1'000'000'000 + status.st_mtim.tv_nsec,
        std::int64_t { status.st_size } };
}

// Every song file under the folder with its state.
void list_songs(std::string const& folder, std::vector<std::pair<std::string, FileState>>& found, std::stop_token stop)
{
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    // An unreadable folder is traced and adds nothing to found.
    if (error) {
        common::trace("MediaLibrary: %s cannot be read: %s\r\n", folder.c_str(), error.message().c_str());
        return;
    }
    for (auto const end = fs::recursive_directory_iterator(); walk != end; walk.increment(error)) {
        // An error in the middle of the walk ends it, keeping what was found so far.
        if (error) {
            common::trace("MediaLibrary: %s: %s\r\n", folder.c_str(), error.message().c_str());
            break;
        }
        if (stop.stop_requested())
            return;
        if (!walk->is_regular_file(error))
            continue;
        std::string path = walk->path().string();
        if (!is_song_file(path))
            continue;
        if (auto const state = state_of(path))
            found.emplace_back(std::move(path), *state);
    }
}

// Reading tags is mostly the file system's and TagLib's work: files are read on up to four
// threads at once (the scanning thread among them), and the scanning thread, the only one with
// the database, stores the songs as they come, in batches.
std::size_t reader_count(std::size_t files)
{
    // Example: 8 hardware threads and 100 files give 4 readers, and 2 files give 2. An unknown
    // concurrency of 0 counts as 1.
    return std::min<std::size_t>({ std::max(1u, std::thread::hardware_concurrency()), max_readers, files });
}

// Reads the files and stores their songs; the number stored. A stop request ends it between two
// files, keeping what was read.
std::expected<std::size_t, std::string> read_and_store(LibraryDatabase& database,
    std::vector<std::pair<std::string, FileState>> const& files, TagReader const& reader, ScanProgress const& progress,
    std::stop_token stop)
{
    std::mutex mutex;
    std::vector<LibrarySong> ready; // read, not yet stored
    std::atomic<std::size_t> next { 0 };
    std::atomic<std::size_t> done { 0 };
    auto read_next = [&] {
        // fetch_add hands each index to exactly one thread, so every file is read once. Tags are
        // read outside the lock, and only the push is locked.
        std::size_t const index = next.fetch_add(1);
        if (index >= files.size() || stop.stop_requested())
            return false;
        auto const& [path, state] = files[index];
        LibrarySong song = song_from_tags(path, reader(path), state);
        std::lock_guard lock(mutex);
        ready.push_back(std::move(song));
        ++done;
        return true;
    };
    std::size_t stored = 0;
    std::vector<LibrarySong> batch;
    auto store_ready = [&](bool all) -> std::expected<void, std::string> {
        {
            std::lock_guard lock(mutex);
            // Unless all are requested, storing waits for a full batch of 256 songs.
            if (ready.empty() || (!all && ready.size() < batch_size))
                return {};
            // The ready songs are swapped out under the lock, so readers keep pushing while the
            // database writes.
            batch.swap(ready);
        }
        auto result = database.store(batch);
        // Only songs of a successful store are counted; a failed batch is dropped.
        stored += result ? batch.size() : 0;
        batch.clear();
        return result;
    };
    {
        std::vector<std::jthread> helpers; // joined before what they use is gone
        // One helper fewer than reader_count, because the scanning thread reads as well.
        for (std::size_t count = 1; count < reader_count(files.size()); ++count)
            helpers.emplace_back([&] {
                while (read_next()) { }
            });
        // Only this thread stores, since it alone holds the database.
        while (read_next()) {
            if (progress)
                progress(done, files.size());
            if (auto result = store_ready(false); !result) {
                // Pushing next to the end makes every helper's next claim fail, so the helpers
                // finish and are joined when the scope ends.
                next = files.size();
                return std::unexpected(result.error());
            }
        }
    }
    // The helpers have been joined here, so whatever remains, even a partial batch, is stored.
    if (auto result = store_ready(true); !result)
        return std::unexpected(result.error());
    if (progress)
        progress(done, files.size());
    return stored;
}

} // namespace

LibrarySong song_from_tags(std::string const& path, playlist::SongTags const& tags, FileState state)
{
    LibrarySong song;
    song.path = path;
    // A song without a title tag is named after its path's display name.
    song.title = tags.title.empty() ? utf8(playlist::display_name_of(path)) : utf8(tags.title);
    song.artist = utf8(tags.artist);
    song.album = utf8(tags.album);
    song.track = tags.track;
    song.length_seconds = tags.length_seconds;
    song.lyrics = tags.lyrics == playlist::LyricStatus::Present;
    song.modified = state.modified;
    song.size = state.size;
    return song;
}

std::expected<ScanCounts, std::string> scan_folders(LibraryDatabase& database, std::vector<std::string> const& folders,
    TagReader const& reader, ScanProgress const& progress, std::stop_token stop)
{
    ScanCounts counts;
    for (auto const& folder : folders) {
        std::vector<std::pair<std::string, FileState>> listed;
        list_songs(folder, listed, stop);
        // A listing cut short by a stop would make the unlisted songs look gone, so the scan
        // returns before anything is removed.
        if (stop.stop_requested())
            return counts;
        counts.listed += listed.size();
        auto known = database.file_states(folder);
        std::vector<std::pair<std::string, FileState>> to_read;
        for (auto& [path, state] : listed) {
            auto const found = known.find(path);
            // A file is read again when it is unknown or its time or size differ; each match is
            // erased from known, so only songs missing from disk remain.
            if (found == known.end() || found->second != state)
                to_read.emplace_back(std::move(path), state);
            if (found != known.end())
                known.erase(found);
        }
        // What the library still holds of the folder was not found on disk.
        std::vector<std::string> gone;
        for (auto& [path, state] : known)
            gone.push_back(path);
        // Songs gone from disk are removed before the new and changed ones are read.
        if (auto removed = database.remove(gone); !removed)
            return std::unexpected(removed.error());
        counts.removed += gone.size();

        auto stored = read_and_store(database, to_read, reader, progress, stop);
        if (!stored)
            return std::unexpected(stored.error());
        counts.read += *stored;
        if (stop.stop_requested())
            break;
    }
    return counts;
}

LibraryScanner::LibraryScanner(std::filesystem::path database, TagReader reader, std::function<void()> wake)
    : m_database(std::move(database))
    , m_reader(std::move(reader))
    , m_wake(std::move(wake))
    , m_thread([this](std::stop_token stop) { run(stop); })
{ }

LibraryScanner::~LibraryScanner()
{
    m_thread.request_stop();
    m_changed.notify_all();
}

void LibraryScanner::request(std::vector<std::string> folders)
{
    {
        std::lock_guard lock(m_mutex);
        // A newer request replaces one not yet taken. One arriving during a scan is taken when
        // that scan ends.
        m_pending = std::move(folders);
        m_status.scanning = true;
        m_status.done = 0;
        m_status.total = 0;
    }
    m_changed.notify_all();
}

LibraryScanner::Status LibraryScanner::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

void LibraryScanner::run(std::stop_token stop)
{
    std::optional<LibraryDatabase> database;
    while (!stop.stop_requested()) {
        std::vector<std::string> folders;
        {
            std::unique_lock lock(m_mutex);
            // The wait returns false when a stop is requested before anything is pending.
            if (!m_changed.wait(lock, stop, [this] { return m_pending.has_value(); }))
                return;
            folders = std::move(*m_pending);
            m_pending.reset();
            m_status.scanning = true;
            m_status.done = 0;
            m_status.total = 0;
        }
        std::expected<ScanCounts, std::string> result = std::unexpected(std::string());
        // The connection is opened once and kept for later scans; when opening fails, the error
        // becomes this scan's result, and the next request tries again.
        if (!database) {
            if (auto opened = LibraryDatabase::open(m_database))
                database.emplace(std::move(*opened));
            else
                result = std::unexpected(opened.error());
        }
        if (database) {
            auto last_wake = std::chrono::steady_clock::now();
            result = scan_folders(
                *database, folders, m_reader,
                [&](std::size_t done, std::size_t total) {
                    {
                        std::lock_guard lock(m_mutex);
                        m_status.done = done;
                        m_status.total = total;
                    }
                    auto const now = std::chrono::steady_clock::now();
                    if (now - last_wake >= wake_interval) {
                        last_wake = now;
                        m_wake();
                    }
                },
                stop);
        }
        {
            std::lock_guard lock(m_mutex);
            // The status stays scanning when another request came in during this scan.
            m_status.scanning = m_pending.has_value();
            ++m_status.finished_scans;
            m_status.last = result.value_or(ScanCounts {});
            m_status.error = result ? std::string() : result.error();
        }
        if (!result)
            common::trace("MediaLibrary: the scan failed: %s\r\n", result.error().c_str());
        m_wake();
    }
}

} // namespace velmora::library
