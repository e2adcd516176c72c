#include "player/service/lookup_runner.h"

#include "http/tqscom.h"
#include "platform/core/message_loop.h"
#include "platform/core/window.h"

#include <optional>

namespace velmora::service {
namespace {

constexpr std::size_t reply_head_size = 120;

std::optional<RequestKind> kind_of(unsigned message)
{
    for (auto kind : { RequestKind::SignatureLookup, RequestKind::WordTimedSearch, RequestKind::WordTimedById,
             RequestKind::LineTimedSearch, RequestKind::LineTimedById })
        if (reply_message(kind) == message)
            return kind;
    return std::nullopt;
}

// One lookup: the window, the retrieval and where it stands.
class Session {
public:
    Session(platform::Module const& http, ServiceHosts const& hosts, SongQuery const& song, bool send_pings)
        : m_http(http)
        , m_hosts(hosts)
        , m_retrieval(hosts, song)
        , m_send_pings(send_pings)
    { }

    LookupResult run()
    {
        m_window = platform::create_window({ "VelmoraLookupWindow", {}, 0,
            [this](platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam lparam) {
                return on_message(message, wparam, lparam);
            } });
        advance(m_retrieval.start());
        platform::Message message;
        while (!m_finished && platform::get_message(message))
            platform::dispatch_message(message);
        platform::destroy_window(m_window);
        return std::move(m_result);
    }

private:
    platform::LResult on_message(unsigned message, platform::WParam capacity, platform::LParam lparam)
    {
        auto const kind = kind_of(message);
        if (!kind || lparam == 0)
            return 0;
        char const* path = nullptr;
        TqsBody body {};
        void* handle = nullptr;
        if (*kind == RequestKind::SignatureLookup) {
            auto const& reply = *reinterpret_cast<TqsExtendedReply const*>(lparam);
            path = reply.tag1, body = reply.body, handle = reply.handle;
        } else {
            auto const& reply = *reinterpret_cast<TqsReply const*>(lparam);
            path = reply.tag1, body = reply.body, handle = reply.handle;
        }
        char const* text = http::body_text(body);
        if (!m_result.steps.empty()) {
            m_result.steps.back().capacity = capacity;
            m_result.steps.back().reply_head = text ? std::string(text).substr(0, reply_head_size) : std::string();
        }
        auto next = m_retrieval.on_reply(*kind, capacity, text, path);
        if (auto release = m_http.function<DeleteResponseFunction>("DeleteResponse"))
            release(handle);
        advance(std::move(next));
        return 0;
    }

    void advance(RetrievalOutcome outcome)
    {
        for (auto ping : outcome.pings)
            send_ping(ping);
        m_result.pings.insert(m_result.pings.end(), outcome.pings.begin(), outcome.pings.end());
        if (std::holds_alternative<IgnoredReply>(outcome.step))
            return;
        if (auto const* request = std::get_if<ServiceRequest>(&outcome.step)) {
            if (send(*request))
                return;
            outcome.step = NoLyrics {};
        }
        m_result.outcome = std::move(outcome.step);
        finish();
    }

    bool send(ServiceRequest const& request)
    {
        m_result.steps.push_back({ request.kind, request.url });
        unsigned const message = reply_message(request.kind);
        if (request.kind == RequestKind::SignatureLookup) {
            auto step_one = m_http.function<SyncSendRequestStepOneFunction>("SyncSendRequestStepOne");
            SongQuery const& song = m_retrieval.song();
            std::string const signature = song.signature.value_or("");
            TqsRequestDescription const description { song.path.c_str(), song.tag_artist.c_str(),
                song.tag_title.c_str(), "", song.length_seconds, song.length_seconds, signature.c_str() };
            return step_one && step_one(request.url.c_str(), m_window, message, &description) == 1;
        }
        auto async = m_http.function<AsyncSendRequestFunction>("AsyncSendRequest");
        return async
            && async(request.url.c_str(), m_window, message, request.path.c_str(), request.length_seconds,
                   request.artist.c_str(), request.title.c_str())
            == 1;
    }

    void send_ping(StatisticsPing ping)
    {
        auto const url = statistics_url(m_hosts, ping);
        auto fire = m_http.function<AsyncSendRequestEndFunction>("AsyncSendRequestEnd");
        if (m_send_pings && url && fire)
            fire(url->c_str(), m_window, 0, nullptr, 0, nullptr, nullptr);
    }

    void finish()
    {
        m_finished = true;
        // Wakes the loop, which may be waiting inside get_message while a delivery is handled.
        platform::post_message(m_window, messages::Null);
    }

    platform::Module const& m_http;
    ServiceHosts const& m_hosts;
    LyricRetrieval m_retrieval;
    bool m_send_pings;
    platform::WindowHandle m_window { 0 };
    bool m_finished { false };
    LookupResult m_result { {}, NoLyrics {}, {} };
};

} // namespace

std::expected<LookupRunner, std::string> LookupRunner::create(std::filesystem::path const& program_folder)
{
    auto http = platform::Module::load(program_folder / "TQSCom.so");
    if (!http)
        return std::unexpected(http.error());
    return LookupRunner(std::move(*http));
}

LookupResult LookupRunner::run(ServiceHosts const& hosts, SongQuery const& song, bool send_pings)
{
    return Session(m_http, hosts, song, send_pings).run();
}

} // namespace velmora::service
