#pragma once
// Reads tags on a worker thread, so that adding a folder of thousands of songs or starting
// with a long list never holds up the window. The worker only reads files and hands results
// back through a queue; the owner takes them on its own thread.
//
// A NOTE ON THREADS: every member is called on the owner's thread. The wake function runs on
// the worker thread, once per batch of results until they are taken; it must only signal
// (post a message to the owner's window) and never call back into the scanner.

#include "modules/PlayList/model/play_list.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace velmora::playlist {

class TagScanner {
public:
    using Reader = std::function<SongTags(std::string_view location)>;

    explicit TagScanner(std::function<void()> wake, Reader = {});
    ~TagScanner(); // stops the worker and waits for it
    TagScanner(TagScanner const&) = delete;
    TagScanner& operator=(TagScanner const&) = delete;

    // Queues locations whose tags are not known yet (streams are left out).
    void request(std::vector<std::string> locations);
    // Drops every queued location (the list was cleared or replaced).
    void forget_queue();
    // The results read since the last call, in reading order.
    std::vector<PlayList::TagResult> take_results();
    // Nothing queued and nothing being read.
    bool idle() const;

private:
    void run(std::stop_token const&);

    std::function<void()> m_wake;
    Reader m_reader;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_work;
    std::deque<std::string> m_queue;
    std::unordered_set<std::string> m_queued;
    std::vector<PlayList::TagResult> m_results;
    bool m_reading { false };
    bool m_wake_pending { false };
    std::jthread m_thread; // last: it starts after, and stops before, everything above
};

} // namespace velmora::playlist
