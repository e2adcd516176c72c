#pragma once
// One song's service lookup in motion: a message window of its own receives the deliveries of
// its requests (5195, 5124 to 5127), each reply goes to the song's LyricRetrieval and is released
// with DeleteResponse at once, and the next request is sent, until the retrieval ends with
// lyrics, the file's own lyrics, or none. Statistics pings go out as the retrieval names them.
//
// The window is the session's generation token: its owner abandons a session when the user
// leaves the song, and a reply that arrives afterwards reaches only this window, which releases
// it and does nothing else. A reply is never taken for another song's. An abandoned session is
// kept until its outstanding reply has come (the HTTP library bounds that wait), so no reply is
// left unreleased.
//
// Threads: the session lives on the thread that made it; replies are handled there, inside the
// HTTP library's synchronous delivery, so listeners must not open modal dialogs from them, and
// must not destroy the session from inside a callback.

#include "platform/core/window.h"
#include "player/service/lyric_retrieval.h"

#include <cstdint>
#include <functional>
#include <memory>

struct TqsRequestDescription;

namespace velmora::service {

// What a session needs of the HTTP library (TQSCom.so): the program binds it by export, the
// tools load the module themselves.
class ServiceTransport {
public:
    virtual ~ServiceTransport() = default;
    // AsyncSendRequest: the reply comes as `message` to `window`. False when not started.
    virtual bool send(char const* url, platform::WindowHandle window, unsigned message, char const* tag1,
        std::int32_t number, char const* tag2, char const* tag3)
        = 0;
    // SyncSendRequestStepOne, for the signature lookup.
    virtual bool send_step_one(
        char const* url, platform::WindowHandle window, unsigned message, TqsRequestDescription const&)
        = 0;
    // AsyncSendRequestEnd: a statistics ping, nothing delivered.
    virtual void send_and_forget(char const* url) = 0;
    // DeleteResponse.
    virtual void release(void* handle) = 0;
};

// What a session tells its owner. Every call runs on the session's thread.
struct RetrievalEvents {
    std::function<void(ServiceRequest const&)> request_sent;
    // The reply as delivered (capacity is the delivery's wParam; text null when absent), before
    // the retrieval reads it.
    std::function<void(RequestKind, std::uintptr_t capacity, char const* text)> reply_received;
    std::function<void(StatisticsPing)> pinged;
    // The end: FoundLyrics, UseFileLyrics or NoLyrics.
    std::function<void(RetrievalStep const&)> finished;
};

class RetrievalSession {
public:
    // pings: whether the statistics pings are sent (the hosts may still switch them off).
    RetrievalSession(ServiceTransport&, ServiceHosts, SongQuery, RetrievalEvents, bool pings = true);
    ~RetrievalSession();
    RetrievalSession(RetrievalSession const&) = delete;
    RetrievalSession& operator=(RetrievalSession const&) = delete;

    // Sends the first request (or ends at once when it cannot be sent).
    void start();
    // The owner has left the song: later replies are only released.
    void abandon();

    bool finished() const { return m_finished; }
    bool abandoned() const { return m_abandoned; }
    // A request was sent and its reply has not come yet.
    bool awaiting_reply() const { return m_awaiting; }
    // The session can go: its end was reached, or it was abandoned with nothing outstanding.
    bool can_be_destroyed() const { return !m_awaiting && (m_finished || m_abandoned); }
    SongQuery const& song() const { return m_retrieval.song(); }

private:
    platform::LResult on_message(unsigned message, platform::WParam, platform::LParam);
    void advance(RetrievalOutcome);
    bool send(ServiceRequest const&);
    void finish(RetrievalStep const&);

    ServiceTransport& m_transport;
    ServiceHosts m_hosts;
    LyricRetrieval m_retrieval;
    RetrievalEvents m_events;
    bool m_pings;
    platform::WindowHandle m_window { 0 };
    bool m_awaiting { false };
    bool m_finished { false };
    bool m_abandoned { false };
};

} // namespace velmora::service
