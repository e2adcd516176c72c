/*
 * Runs one song's lyric lookup as a chain of requests, each answered by a message to a window the
 * session creates for itself. The constructor routes that window's messages to on_message, which
 * turns the delivered record into a RequestKind and reply text, feeds it to LyricRetrieval,
 * releases it, and passes the resulting outcome to advance. advance sends pings, then either sends
 * the next request or calls finish. Three flags are shared by these steps: m_awaiting is true
 * while a sent request has no reply yet, m_finished marks the end, and m_abandoned silences every
 * listener.
 */
#include "player/service/retrieval_session.h"

#include "http/tqscom.h"

#include <optional>

namespace velmora::service {
namespace {

// Tries each of the five request kinds against its reply message. Any other window message gets
// nothing, so on_message ignores it.
std::optional<RequestKind> kind_of(unsigned message)
{
    for (auto kind : { RequestKind::SignatureLookup, RequestKind::WordTimedSearch, RequestKind::WordTimedById,
             RequestKind::LineTimedSearch, RequestKind::LineTimedById })
        if (reply_message(kind) == message)
            return kind;
    return std::nullopt;
}

// The parts of a reply record the session reads; the signature lookup's record is the
// extended one.
struct Delivered {
    char const* path;
    char const* text;
    void* handle;
};

// Only the signature lookup's record is read as TqsExtendedReply. Both layouts give the path from
// tag1, the body text and the handle that release needs.
Delivered unpack(RequestKind kind, platform::LParam record)
{
    if (kind == RequestKind::SignatureLookup) {
        auto const& reply = *reinterpret_cast<TqsExtendedReply const*>(record);
        return { reply.tag1, http::body_text(reply.body), reply.handle };
    }
    auto const& reply = *reinterpret_cast<TqsReply const*>(record);
    return { reply.tag1, http::body_text(reply.body), reply.handle };
}

} // namespace

RetrievalSession::RetrievalSession(
    ServiceTransport& transport, ServiceHosts hosts, SongQuery song, RetrievalEvents events, bool pings)
    : m_transport(transport)
    , m_hosts(std::move(hosts))
    , m_retrieval(m_hosts, std::move(song))
    , m_events(std::move(events))
    , m_pings(pings)
{
    // The lambda captures this, so the session must stay at one address. That is why copying is
    // deleted.
    m_window = platform::create_window({ "VelmoraLyricLookup", {}, 0,
        [this](platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam lparam) {
            return on_message(message, wparam, lparam);
        } });
}

RetrievalSession::~RetrievalSession()
{
    platform::destroy_window(m_window);
}

void RetrievalSession::start()
{
    advance(m_retrieval.start());
}

void RetrievalSession::abandon()
{
    m_abandoned = true;
}

platform::LResult RetrievalSession::on_message(unsigned message, platform::WParam capacity, platform::LParam lparam)
{
    auto const kind = kind_of(message);
    // A foreign message or a null record returns 0 and leaves every flag untouched.
    if (!kind || lparam == 0)
        return 0;
    Delivered const reply = unpack(*kind, lparam);
    // Every recognised reply clears the awaiting flag, including one that is then only released.
    // This is what lets an abandoned session reach can_be_destroyed.
    m_awaiting = false;
    if (m_abandoned || m_finished) {
        m_transport.release(reply.handle);
        return 0;
    }
    if (m_events.reply_received)
        m_events.reply_received(*kind, capacity, reply.text);
    if (m_abandoned) { // the owner let go while it looked at the reply
        m_transport.release(reply.handle);
        return 0;
    }
    // on_reply still reads the text and path from the record, so the release has to come after it,
    // not before.
    auto next = m_retrieval.on_reply(*kind, capacity, reply.text, reply.path);
    // The reply is read: it goes back to the library before anything else happens.
    m_transport.release(reply.handle);
    advance(std::move(next));
    return 0;
}

void RetrievalSession::advance(RetrievalOutcome outcome)
{
    // With m_pings false, no ping is sent and no pinged event fires. Otherwise pinged fires for
    // each ping, even when statistics_url gives no address and so nothing is sent.
    for (auto ping : outcome.pings) {
        if (!m_pings)
            break;
        if (auto const url = statistics_url(m_hosts, ping))
            m_transport.send_and_forget(url->c_str());
        if (m_events.pinged && !m_abandoned)
            m_events.pinged(ping);
    }
    // A reply that names another song cannot come to this window; should one, the lookup has
    // nothing left to wait for and ends.
    if (std::holds_alternative<IgnoredReply>(outcome.step))
        outcome.step = NoLyrics {};
    // A request the transport refuses ends the lookup as NoLyrics. This is how start() can finish
    // at once.
    if (auto const* request = std::get_if<ServiceRequest>(&outcome.step)) {
        if (send(*request))
            return;
        outcome.step = NoLyrics {};
    }
    finish(outcome.step);
}

bool RetrievalSession::send(ServiceRequest const& request)
{
    if (m_events.request_sent && !m_abandoned)
        m_events.request_sent(request);
    unsigned const message = reply_message(request.kind);
    bool sent = false;
    // The signature lookup sends the song itself. A missing signature goes as an empty string, and
    // the length fills two fields.
    if (request.kind == RequestKind::SignatureLookup) {
        SongQuery const& song = m_retrieval.song();
        std::string const signature = song.signature.value_or("");
        TqsRequestDescription const description { song.path.c_str(), song.tag_artist.c_str(), song.tag_title.c_str(),
            "", song.length_seconds, song.length_seconds, signature.c_str() };
        sent = m_transport.send_step_one(request.url.c_str(), m_window, message, description);
    } else {
        sent = m_transport.send(request.url.c_str(), m_window, message, request.path.c_str(), request.length_seconds,
            request.artist.c_str(), request.title.c_str());
    }
    m_awaiting = sent;
    return sent;
}

void RetrievalSession::finish(RetrievalStep const& step)
{
    // The flag is set before the event, so finished() already reads true inside the listener, and
    // any later reply is only released.
    m_finished = true;
    if (m_events.finished && !m_abandoned)
        m_events.finished(step);
}

} // namespace velmora::service
