/*
 * Drives one update run as a state machine fed by its host. start removes leftover temporaries and
 * arms the start timer, and each tick of that timer launches a DownloadWorker for the entry at
 * m_current. The worker's posted messages then either advance the run or end it. Each success
 * appends the temporary to m_downloaded and re-arms the timer until all entries are done, then
 * replace puts the files in place, while a failure removes the files downloaded so far. Both
 * endings go through end, which sets m_ended so later messages and timers are ignored, and closes
 * the host.
 */
#include "updater/update_run.h"

#include "common/messages.h"
#include "common/trace.h"
#include "updater/replacement.h"
#include "updater/update_paths.h"

#include <string>
#include <system_error>

namespace velmora::updater {

// m_progress and m_temporaries both read m_list, so this works only while m_list is declared
// before them.
UpdateRun::UpdateRun(UpdateList list, std::string information, UpdateRunSetup setup)
    : m_list(std::move(list))
    , m_setup(std::move(setup))
    , m_progress(static_cast<int>(m_list.size()), std::move(information))
    , m_temporaries(temporary_paths(m_list))
{ }

UpdateRun::~UpdateRun() = default;

void UpdateRun::start(UpdateRunHost& host)
{
    m_host = &host;
    remove_leftovers();
    m_host->set_timer(messages::UpdaterStartTimer, m_setup.timing.first_start);
}

// Temporary files of an earlier run that ended abruptly; the first that cannot be removed
// stops the cleaning (its download will then fail to create it and end the run).
void UpdateRun::remove_leftovers()
{
    for (auto const& temporary : m_temporaries)
        if (m_setup.files->exists(temporary) && !m_setup.files->remove(temporary))
            break;
}

void UpdateRun::handle_timer(unsigned id)
{
    // Ignored once the run has ended, so a late tick cannot start another download.
    if (id != messages::UpdaterStartTimer || m_ended)
        return;
    common::trace("\r\n===============================================================");
    common::trace("업데이트를 시작합니다..");
    start_download();
}

void UpdateRun::start_download()
{
    // An empty list downloads nothing and goes straight to replace, which still ends the run.
    if (m_list.size() == 0) {
        replace();
        return;
    }
    auto const& entry = m_list.entries[static_cast<std::size_t>(m_current)];
    // Resets the file bar for the new entry; a total of 0 keeps it at 0 until the worker reports.
    m_progress.set_file_progress(0, 0);
    try {
        m_worker = std::make_unique<DownloadWorker>(entry.url.value_or(""),
            m_temporaries[static_cast<std::size_t>(m_current)], m_setup.timing.download_limit, *m_host);
    } catch (std::system_error const&) {
        // A worker thread that cannot be created counts as a failed download, so files downloaded
        // earlier are removed and the run ends.
        m_setup.notice->show_message("Couldn't create worker thread!");
        download_failed();
    }
}

void UpdateRun::handle_message(unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    if (m_ended)
        return;
    switch (message) {
    case messages::UpdaterDownloadProgress:
        m_progress.set_file_progress(wparam, static_cast<unsigned long long>(lparam));
        break;
    case messages::UpdaterDownloadSucceeded:
        download_succeeded();
        break;
    case messages::UpdaterDownloadFailed:
        download_failed();
        break;
    default:
        break;
    }
}

void UpdateRun::download_succeeded()
{
    common::trace("###다운로드를 성공했습니다.");
    // The temporary path is taken from the worker before reset destroys it.
    m_downloaded.push_back(m_worker->temporary());
    m_worker.reset();
    m_progress.set_downloaded(static_cast<int>(m_downloaded.size()));
    // m_current counts finished downloads: with 3 entries, after the second success it is 2, the
    // overall bar shows 2 and the next tick starts entry 2; after the third it reaches 3 and
    // replace runs.
    ++m_current;
    m_progress.set_overall(m_current);
    if (static_cast<std::size_t>(m_current) >= m_list.size())
        replace();
    else
        m_host->set_timer(messages::UpdaterStartTimer, m_setup.timing.next_start);
}

void UpdateRun::download_failed()
{
    common::trace("###다운로드를 실패했습니다.");
    m_worker.reset();
    common::trace("다운로드한 임시 파일을 삭제합니다.");
    bool all_removed = true;
    for (auto const& downloaded : m_downloaded) {
        if (!m_setup.files->remove(downloaded)) {
            common::trace("임시 파일을 삭제하지 못했습니다..(%s)", downloaded.c_str());
            all_removed = false;
        }
    }
    // Finished here means the installation was left untouched; Aborted only when some downloaded
    // file could not be removed.
    end(all_removed ? RunEnding::Finished : RunEnding::Aborted);
}

void UpdateRun::replace()
{
    Replacement replacement(*m_setup.files, m_list, m_downloaded, m_setup.timing.pause_after_move);
    m_result.failure_code = replacement.run();
    // A nonzero code ends the run with replaced left false, and the post-update actions run only
    // after a full replacement.
    if (m_result.failure_code != 0) {
        m_setup.notice->show_message("Update Fail");
        end(RunEnding::Finished);
        return;
    }
    m_result.replaced = true;
    m_result.post_update = run_post_update_actions(m_setup.post_update, m_downloaded);
    end(RunEnding::Finished);
}

void UpdateRun::end(RunEnding ending)
{
    m_ended = true;
    m_host->close(ending);
}

} // namespace velmora::updater
