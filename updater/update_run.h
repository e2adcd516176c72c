#pragma once
// The update run behind the progress window: it removes leftover temporary files, downloads
// the files of the update list one at a time, then puts them in place and runs the
// post-update actions. The window (or the headless loop) is its host: it delivers the run's
// messages and timers and closes when the run ends.
//
//   opening -> waiting for the start timer -> downloading entry i -> ... -> replacing -> closed
//
// A failed download removes the files downloaded so far and ends the run without touching the
// installation; a failed replacement restores it and shows "Update Fail".

#include "updater/download_worker.h"
#include "updater/file_system.h"
#include "updater/post_update_actions.h"
#include "updater/update_list.h"
#include "updater/update_progress.h"
#include "updater/update_run_host.h"
#include "updater/user_notice.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

namespace velmora::updater {

struct UpdateTiming {
    std::chrono::milliseconds first_start { 500 }; // after the window opens
    std::chrono::milliseconds next_start { 300 }; // between downloads
    std::chrono::milliseconds download_limit { std::chrono::minutes(5) };
    std::chrono::milliseconds pause_after_move { 20 };
};

struct UpdateRunSetup {
    FileSystem* files { nullptr };
    UserNotice* notice { nullptr };
    PostUpdateSetup post_update;
    UpdateTiming timing;
};

// How the run ended, for the caller and for tests.
struct UpdateRunResult {
    bool replaced { false }; // every file is in place
    int failure_code { 0 }; // the replacement's code, or 0
    PostUpdateResult post_update;
};

class UpdateRun {
public:
    UpdateRun(UpdateList list, std::string information, UpdateRunSetup setup);
    ~UpdateRun();
    UpdateRun(UpdateRun const&) = delete; // its worker and its host point back at it
    UpdateRun& operator=(UpdateRun const&) = delete;

    UpdateProgress& progress() { return m_progress; }
    UpdateRunResult const& result() const { return m_result; }

    // The window is open: remove leftovers and start the timer of the first download.
    void start(UpdateRunHost&);
    void handle_message(unsigned message, std::uintptr_t wparam, std::intptr_t lparam);
    void handle_timer(unsigned id);

private:
    void remove_leftovers();
    void start_download();
    void download_succeeded();
    void download_failed();
    void replace();
    void end(RunEnding);

    UpdateList m_list;
    UpdateRunSetup m_setup;
    UpdateProgress m_progress;
    UpdateRunHost* m_host { nullptr };
    std::vector<std::filesystem::path> m_temporaries; // the temporary path of each entry
    std::vector<std::filesystem::path> m_downloaded; // in download order
    std::unique_ptr<DownloadWorker> m_worker;
    int m_current { 0 };
    bool m_ended { false };
    UpdateRunResult m_result;
};

} // namespace velmora::updater
