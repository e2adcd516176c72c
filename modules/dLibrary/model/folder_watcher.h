#pragma once
// Notices files that appear, change or vanish under the library's folders while the player
// runs (inotify on every folder below them, new folders included). It only says that something
// changed: the panel then re-scans, which reads only what changed.
//
// A NOTE ON THREADS: watch() is called on the panel's thread; changed() is called on the
// watcher's own thread, at most once per quiet_period of changes, and must only post to the
// panel's window.

#include "common/unique_fd.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace velmora::library {

class FolderWatcher {
public:
    // Changes are gathered until none came for this long, then told once.
    static constexpr std::chrono::milliseconds quiet_period { 500 };

    explicit FolderWatcher(std::function<void()> changed);
    ~FolderWatcher();
    FolderWatcher(FolderWatcher const&) = delete;
    FolderWatcher& operator=(FolderWatcher const&) = delete;

    // Watches these folders (and everything below them) instead of the ones before.
    void watch(std::vector<std::string> folders);
    // False when the system has no inotify for us (the library then changes only by scans).
    bool available() const { return m_inotify.is_open(); }

private:
    void run(std::stop_token const&);
    void rebuild();
    void add_tree(std::filesystem::path const&);
    bool take_events(); // true when an event concerned songs or folders

    std::function<void()> m_changed;
    common::UniqueFd m_inotify;
    common::UniqueFd m_wake; // an eventfd: new folders, or stop
    std::mutex m_mutex;
    std::optional<std::vector<std::string>> m_new_folders;
    std::unordered_map<int, std::filesystem::path> m_watched; // watch descriptor -> folder (watcher thread)
    std::jthread m_thread; // last: it stops before the rest goes
};

} // namespace velmora::library
