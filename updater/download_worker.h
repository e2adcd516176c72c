#pragma once
// One download on its own thread: the file at url goes to its temporary path, progress and
// the result are posted to the host (UpdaterDownloadProgress, then UpdaterDownloadSucceeded
// or UpdaterDownloadFailed). A download that outlasts its time limit fails. The update run
// starts the next worker only after the previous one has reported, so at most one exists.

#include "updater/update_run_host.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace velmora::updater {

class DownloadWorker {
public:
    // Throws std::system_error when the thread cannot be created.
    DownloadWorker(
        std::string url, std::filesystem::path temporary, std::chrono::milliseconds time_limit, UpdateRunHost& host);
    ~DownloadWorker(); // waits for the thread

    DownloadWorker(DownloadWorker const&) = delete;
    DownloadWorker& operator=(DownloadWorker const&) = delete;

    std::filesystem::path const& temporary() const { return m_temporary; }

private:
    void run();

    std::string m_url;
    std::filesystem::path m_temporary;
    std::chrono::steady_clock::time_point m_deadline;
    UpdateRunHost& m_host;
    std::thread m_thread;
};

} // namespace velmora::updater
