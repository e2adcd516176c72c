/*
 * A worker thread waits for queued locations, takes each one off the queue, reads its tags without
 * holding the lock, then appends the result. It calls the wake function once and not again until
 * take_results clears the pending flag. request skips any location that is already queued or still
 * being read.
 */
#include "modules/PlayList/model/tag_scanner.h"

#include "common/song_kind.h"
#include "modules/PlayList/model/song_location.h"
#include "modules/PlayList/model/tag_reader.h"

#include <utility>

namespace velmora::playlist {

// The worker starts here; the initialiser of m_thread runs after the other members because
// m_thread is declared last.
TagScanner::TagScanner(std::function<void()> wake, Reader reader)
    : m_wake(std::move(wake))
    , m_reader(reader ? std::move(reader) : Reader(read_tags))
    , m_thread([this](std::stop_token const& stop) { run(stop); })
{ }

TagScanner::~TagScanner()
{
    // The jthread's destructor then joins the worker.
    m_thread.request_stop();
    m_work.notify_all();
}

void TagScanner::request(std::vector<std::string> locations)
{
    {
        std::lock_guard lock(m_mutex);
        for (auto& location : locations) {
            if (common::names_stream(location) || is_address(location) || m_queued.contains(location))
                continue;
            m_queued.insert(location);
            m_queue.push_back(std::move(location));
        }
    }
    m_work.notify_one();
}

void TagScanner::forget_queue()
{
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_queued.clear();
}

std::vector<PlayList::TagResult> TagScanner::take_results()
{
    std::lock_guard lock(m_mutex);
    m_wake_pending = false;
    return std::exchange(m_results, {});
}

bool TagScanner::idle() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.empty() && !m_reading;
}

void TagScanner::run(std::stop_token const& stop)
{
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        if (!m_work.wait(lock, stop, [&] { return !m_queue.empty(); }))
            return;
        std::string location = std::move(m_queue.front());
        m_queue.pop_front();
        m_reading = true;
        lock.unlock();
        SongTags tags = m_reader(location);
        lock.lock();
        m_reading = false;
        // The name leaves the set only after its read, so a request made during the read does not
        // queue it twice.
        m_queued.erase(location);
        m_results.push_back({ std::move(location), std::move(tags) });
        if (!m_wake_pending) {
            m_wake_pending = true;
            lock.unlock();
            // The lock is released around the wake call so the owner cannot deadlock by taking
            // results.
            m_wake();
            lock.lock();
        }
    }
}

} // namespace velmora::playlist
