/*
 * Runs one download on a thread started by the constructor and joined by the destructor, so
 * destroying a worker blocks until the transfer ends. The deadline is fixed at construction, so
 * the time limit counts from then rather than from when the thread starts.
 */
#include "updater/download_worker.h"

#include "common/messages.h"
#include "common/trace.h"
#include "updater/http_transfer.h"

namespace velmora::updater {

DownloadWorker::DownloadWorker(
    std::string url, std::filesystem::path temporary, std::chrono::milliseconds time_limit, UpdateRunHost& host)
    : m_url(std::move(url))
    , m_temporary(std::move(temporary))
    , m_deadline(std::chrono::steady_clock::now() + time_limit)
    , m_host(host)
{
    // The thread starts in the body, after every member that run reads has been initialised.
    m_thread = std::thread([this] { run(); });
}

DownloadWorker::~DownloadWorker()
{
    if (m_thread.joinable())
        m_thread.join();
}

void DownloadWorker::run()
{
    common::trace("--------> 다운로드를 시작합니다.. <--------");
    common::trace("%s", m_url.c_str());
    common::trace("☞");
    common::trace("%s", m_temporary.c_str());

    int last_percent = -1;
    auto const progress = [&](std::uint64_t received, std::uint64_t total) {
        // Whole percent with received capped at total, or 0 when the total is unknown. Only a
        // changed percent is posted, which bounds progress messages to about 101. For example, 300
        // of 1,200 bytes gives 25.
        int const percent = total == 0 ? 0 : static_cast<int>(std::min(received, total) * 100 / total);
        if (percent == last_percent)
            return;
        last_percent = percent;
        m_host.post_message(messages::UpdaterDownloadProgress, static_cast<std::uintptr_t>(received),
            static_cast<std::intptr_t>(total));
    };
    auto const result = download_file(m_url, m_temporary, progress, m_deadline);
    if (!result) {
        common::trace("Download failed.  %s", result.error().c_str());
        common::trace("Download failed %s", m_url.c_str());
        m_host.post_message(messages::UpdaterDownloadFailed);
        return;
    }
    common::trace("Download completed successfully!");
    common::trace("#### 다운로드가 성공했습니다... %s ==> %s", m_url.c_str(), m_temporary.c_str());
    m_host.post_message(messages::UpdaterDownloadSucceeded);
}

} // namespace velmora::updater
