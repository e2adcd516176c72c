#include "http/library.h"

#include "http/transfer.h"
#include "platform/core/backend.h"

#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <system_error>

namespace velmora::http {
namespace {

constexpr auto ping_grace = std::chrono::seconds(2);

struct CurlGlobal {
    CurlGlobal()
        : ready(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK)
    { }
    CurlGlobal(CurlGlobal const&) = delete;
    CurlGlobal& operator=(CurlGlobal const&) = delete;
    ~CurlGlobal()
    {
        if (ready)
            curl_global_cleanup();
    }
    bool ready;
};

} // namespace

Library* Library::instance()
{
    // The engine outlives the library state: destroyed in the reverse order of creation.
    static CurlGlobal curl;
    if (!curl.ready)
        return nullptr;
    static Library library;
    return &library;
}

Library::~Library()
{
    m_stopping = true;
    auto const deadline = std::chrono::steady_clock::now() + ping_grace;
    auto all_finished = [this] {
        return std::ranges::all_of(m_workers, [](Worker const& worker) { return worker.finished.load(); });
    };
    // A worker may be inside its send of a reply to a window of this very thread: the sends are
    // served while waiting, or the join below would wait for a worker that waits for us.
    auto serve_sends_for_a_moment = [] {
        platform::backend_support::run_sent_calls();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    while (!all_finished() && std::chrono::steady_clock::now() < deadline)
        serve_sends_for_a_moment();
    m_abandoning = true;
    while (!all_finished())
        serve_sends_for_a_moment();
    for (auto& worker : m_workers)
        worker.thread.join();
}

bool Library::start(std::unique_ptr<Request> request, Delivery delivery)
{
    std::lock_guard lock(m_mutex);
    reap_finished_workers();
    Request& started = *request;
    void* const handle = request.get();
    if (delivery == Delivery::Deliver) {
        m_registry.emplace(handle, std::move(request));
    }
    Worker& worker = m_workers.emplace_back();
    try {
        // A request that delivers nothing is owned by its worker.
        worker.thread = std::thread([this, &started, &worker, delivery, owned = std::move(request)] {
            run(started, delivery);
            worker.finished = true;
        });
    } catch (std::system_error const&) {
        // The system has no thread to spare: the request is dropped and the caller told so,
        // rather than an exception leaving a C export.
        m_workers.pop_back();
        m_registry.erase(handle);
        return false;
    }
    return true;
}

void Library::run(Request& request, Delivery delivery)
{
    if (delivery == Delivery::None) {
        perform_get(request.url(), BodyHandling::Discard, &m_abandoning);
        return;
    }
    Transfer transfer = perform_get(request.url(), BodyHandling::Read, &m_stopping);
    platform::LParam const record = request.complete(std::move(transfer.body));
    if (m_stopping)
        return;
    // Blocks until the window's thread has handled the reply; the handler may release the
    // request meanwhile, so the worker does not touch it afterwards.
    platform::send_message(request.notify_window(), request.notify_message(), request.body_capacity(), record);
}

void Library::release(void* handle)
{
    std::unique_ptr<Request> released;
    {
        std::lock_guard lock(m_mutex);
        auto const found = m_registry.find(handle);
        if (found == m_registry.end())
            return;
        released = std::move(found->second);
        m_registry.erase(found);
    }
}

void Library::reap_finished_workers()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->finished) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace velmora::http
