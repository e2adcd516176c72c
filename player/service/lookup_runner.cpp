/*
 * Drives one RetrievalSession to its end on the calling thread, using the HTTP module's exports as
 * its transport, and records every request, reply head, ping and the final step. The session
 * reports through callbacks that write into locals of run. The message loop turns until the
 * finished callback fires or the loop itself stops.
 */
#include "player/service/lookup_runner.h"

#include "common/messages.h"
#include "http/tqscom.h"
#include "platform/core/message_loop.h"
#include "player/service/retrieval_session.h"

namespace velmora::service {
namespace {

constexpr std::size_t reply_head_size = 120;

} // namespace

// Each export is looked up by name at every call; a missing export, or a return other than 1,
// counts as not sent.
bool ModuleTransport::send(char const* url, platform::WindowHandle window, unsigned message, char const* tag1,
    std::int32_t number, char const* tag2, char const* tag3)
{
    auto async = m_http.function<AsyncSendRequestFunction>("AsyncSendRequest");
    return async && async(url, window, message, tag1, number, tag2, tag3) == 1;
}

bool ModuleTransport::send_step_one(
    char const* url, platform::WindowHandle window, unsigned message, TqsRequestDescription const& description)
{
    auto step_one = m_http.function<SyncSendRequestStepOneFunction>("SyncSendRequestStepOne");
    return step_one && step_one(url, window, message, &description) == 1;
}

// Only this path honours the silent flag; send and send_step_one go out regardless of it.
void ModuleTransport::send_and_forget(char const* url)
{
    if (m_silent)
        return;
    if (auto fire = m_http.function<AsyncSendRequestEndFunction>("AsyncSendRequestEnd"))
        fire(url, 0, 0, nullptr, 0, nullptr, nullptr);
}

void ModuleTransport::release(void* handle)
{
    if (auto release = m_http.function<DeleteResponseFunction>("DeleteResponse"))
        release(handle);
}

std::expected<LookupRunner, std::string> LookupRunner::create(std::filesystem::path const& program_folder)
{
    auto http = platform::Module::load(program_folder / "TQSCom.so");
    if (!http)
        return std::unexpected(http.error());
    return LookupRunner(std::move(*http));
}

LookupResult LookupRunner::run(ServiceHosts const& hosts, SongQuery const& song, bool send_pings)
{
    ModuleTransport transport(m_http);
    // The outcome stays NoLyrics if the loop stops before the session finishes.
    LookupResult result { {}, NoLyrics {}, {} };
    bool finished = false;
    RetrievalEvents events;
    events.request_sent = [&](ServiceRequest const& request) { result.steps.push_back({ request.kind, request.url }); };
    // A reply is attributed to the most recently sent step, and its text is kept only up to
    // reply_head_size bytes. A null text leaves an empty head.
    events.reply_received = [&](RequestKind, std::uintptr_t capacity, char const* text) {
        if (result.steps.empty())
            return;
        result.steps.back().capacity = capacity;
        result.steps.back().reply_head = text ? std::string(text).substr(0, reply_head_size) : std::string();
    };
    events.pinged = [&](StatisticsPing ping) { result.pings.push_back(ping); };
    events.finished = [&](RetrievalStep const& step) {
        result.outcome = step;
        finished = true;
        // Wakes the loop, which may be waiting inside get_message while a delivery is handled.
        platform::post_message(0, messages::Null);
    };
    // Pings are recorded either way; whether they go out is the caller's choice.
    transport.set_silent(!send_pings);
    RetrievalSession session(transport, hosts, song, std::move(events));
    session.start();
    platform::Message message;
    while (!finished && platform::get_message(message))
        platform::dispatch_message(message);
    return result;
}

} // namespace velmora::service
