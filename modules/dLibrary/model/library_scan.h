#pragma once
// Scanning the library's folders: every song file under them is listed (recursively, symbolic
// links to folders not followed, so a loop cannot trap the walk); files that are new or changed
// since the library last saw them (by modification time and size) are read with TagLib and
// stored; songs whose files are gone are removed. A re-scan of an unchanged library reads no
// file and writes nothing.

#include "modules/PlayList/model/play_list_entry.h"
#include "modules/dLibrary/model/library_database.h"

#include <atomic>
#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmora::library {

// The tags of one file (read_tags of the play list's tag reader, or a test's stand-in). A scan
// calls it from several threads at once.
using TagReader = std::function<playlist::SongTags(std::string_view path)>;

struct ScanCounts {
    std::size_t listed { 0 }; // song files found under the folders
    std::size_t read { 0 }; // of them new or changed, read and stored
    std::size_t removed { 0 }; // songs whose files were gone
    friend bool operator==(ScanCounts, ScanCounts) = default;
};

// Told how far a scan has come: files read of those to read.
using ScanProgress = std::function<void(std::size_t done, std::size_t total)>;

// The song a file's tags make: texts in UTF-8, the file name (without its extension) for a
// missing title.
LibrarySong song_from_tags(std::string const& path, playlist::SongTags const&, FileState);

// One scan, stored from the calling thread (files are read on up to four threads, the calling
// one among them; progress is told on the calling thread). A stop request ends it between two
// files, keeping what was read so far.
std::expected<ScanCounts, std::string> scan_folders(LibraryDatabase&, std::vector<std::string> const& folders,
    TagReader const&, ScanProgress const& = {}, std::stop_token = {});

// Scans on a thread of its own, one scan at a time; a request while one runs makes one more
// scan follow it. The thread has its own connection to the database.
//
// A NOTE ON THREADS: request() and status() are called on the panel's thread; wake() is called
// on the scanner's thread (at most every 100 ms while scanning, and at the end of each scan)
// and must only post to the panel's window.
class LibraryScanner {
public:
    struct Status {
        bool scanning { false };
        std::size_t done { 0 };
        std::size_t total { 0 };
        std::size_t finished_scans { 0 }; // grows at the end of every scan
        ScanCounts last; // of the last finished scan
        std::string error; // why the last scan failed; empty when it did not
    };

    LibraryScanner(std::filesystem::path database, TagReader, std::function<void()> wake);
    ~LibraryScanner(); // stops the scan between two files and waits for the thread
    LibraryScanner(LibraryScanner const&) = delete;
    LibraryScanner& operator=(LibraryScanner const&) = delete;

    void request(std::vector<std::string> folders);
    Status status() const;

private:
    void run(std::stop_token);

    std::filesystem::path m_database;
    TagReader m_reader;
    std::function<void()> m_wake;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::optional<std::vector<std::string>> m_pending;
    Status m_status;
    std::jthread m_thread; // last: it stops before the rest goes
};

} // namespace velmora::library
