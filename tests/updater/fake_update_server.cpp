/*
 * Serves update files over HTTP on a loopback port for updater tests, from a thread the
 * constructor starts and the destructor joins. Tests register paths with serve,
 * serve_without_length, refuse and stall. The one handler logs each requested path, then looks in
 * the stalled set, the unsized map and the plain map in that order, and answers 404 if none holds
 * the path. The maps and the request log are shared with the server thread under one mutex.
 * closed_port gives a port where nothing listens.
 */
#include "tests/updater/fake_update_server.h"

#include <chrono>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::updater::testing {

FakeUpdateServer::FakeUpdateServer()
    : m_server(std::make_unique<httplib::Server>())
{
    // The lock is released before a stall waits, so other requests and the test's calls are not
    // held up. A stalled request ends only when the destructor sets m_stopping, and it then
    // answers 503.
    m_server->Get(".*", [this](httplib::Request const& request, httplib::Response& response) {
        std::unique_lock lock(m_mutex);
        m_requests.push_back(request.path);
        if (m_stalled.contains(request.path)) {
            lock.unlock();
            while (!m_stopping)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            response.status = 503;
            return;
        }
        if (auto found = m_unsized.find(request.path); found != m_unsized.end()) {
            // The content is copied into a shared string so that the provider can use it after the
            // handler returns. Each call writes at most 1024 bytes, so 2500 bytes go out as 1024,
            // 1024 and 452, with no length header.
            auto content = std::make_shared<std::string>(found->second);
            response.set_chunked_content_provider(
                "application/octet-stream", [content](std::size_t offset, httplib::DataSink& sink) {
                    if (offset < content->size())
                        sink.write(content->data() + offset, std::min<std::size_t>(1024, content->size() - offset));
                    else
                        sink.done();
                    return true;
                });
            return;
        }
        if (auto found = m_files.find(request.path); found != m_files.end()) {
            response.set_content(found->second, "application/octet-stream");
            return;
        }
        response.status = 404;
    });
    // Bound and listening from here on: requests wait in the backlog until the thread accepts.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only ends a server that is already running.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeUpdateServer::~FakeUpdateServer()
{
    // m_stopping is set before stop() so that stalled handlers leave their wait loop; otherwise
    // stop() and the join would wait on them.
    m_stopping = true;
    m_server->stop();
    m_thread.join();
}

void FakeUpdateServer::serve(std::string const& path, std::string content)
{
    std::lock_guard lock(m_mutex);
    m_files[path] = std::move(content);
}

void FakeUpdateServer::refuse(std::string const& path)
{
    std::lock_guard lock(m_mutex);
    // refuse removes plain content only, so a path registered as unsized or stalled still gets
    // that answer.
    m_files.erase(path);
}

void FakeUpdateServer::stall(std::string const& path)
{
    std::lock_guard lock(m_mutex);
    m_stalled.insert(path);
}

void FakeUpdateServer::serve_without_length(std::string const& path, std::string content)
{
    std::lock_guard lock(m_mutex);
    m_unsized[path] = std::move(content);
}

std::string FakeUpdateServer::url(std::string const& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> FakeUpdateServer::requests() const
{
    std::lock_guard lock(m_mutex);
    // A copy is returned so the test can read the log while the server thread keeps appending.
    return m_requests;
}

int closed_port()
{
    // Bind a port, then close it: nothing listens there afterwards.
    int const socket_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket_fd);
    // The port was left as 0 in the address, so bind let the system choose one; getsockname reads
    // it back before the socket is closed.
    return ntohs(address.sin_port);
}

} // namespace velmora::updater::testing
