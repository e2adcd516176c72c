#include "tools/lyricsd/fronted_server.h"

#include "tools/lyricsd/socket_stream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace velmora::lyricsd {
namespace {

using Clock = std::chrono::steady_clock;

struct Connection {
    int socket { -1 };
    std::string received; // the head being collected, and what followed it
    Clock::time_point deadline; // for the whole head
    std::size_t requests { 0 }; // served on this connection so far
};

// Runs each accepted connection's task at once, on the accepting thread: the task only hands
// the connection to the front.
class InlineQueue final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> task) override { task(); }
    void shutdown() override { }
};

// A refusal goes out best-effort, without waiting: a client that reads nothing loses it.
void send_status(int socket, int status)
{
    std::string_view const reason = reason_phrase(status);
    std::string const reply = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason)
        + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(reason.size() + 1)
        + "\r\nConnection: close\r\n\r\n" + std::string(reason) + "\n";
    (void)::send(socket, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(socket, SHUT_WR);
    // Closing with unread bytes would reset the connection, and the client could lose the reply:
    // what has already arrived is read away first.
    char buffer[4096];
    for (int reads = 0; reads < 16 && ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT) > 0; ++reads) { }
}

} // namespace

class FrontedServer::Front {
public:
    Front(FrontedServer& server, FrontLimits limits)
        : m_server(server)
        , m_limits(std::move(limits))
    { }
    ~Front() { stop(); }

    bool start()
    {
        if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0)
            return false;
        m_stopping = false;
        m_front = std::thread([this] { run_front(); });
        for (std::size_t n = 0; n < std::max<std::size_t>(m_limits.workers, 1); ++n)
            m_workers.emplace_back([this] { run_worker(); });
        return true;
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            m_stopping = true;
        }
        wake();
        m_ready_changed.notify_all();
        if (m_front.joinable())
            m_front.join();
        for (auto& worker : m_workers)
            worker.join();
        m_workers.clear();
        for (auto& connection : m_inbox)
            close(connection);
        for (auto& connection : m_ready)
            close(connection);
        m_inbox.clear();
        m_ready.clear();
        for (int& end : m_wake)
            if (end >= 0)
                ::close(std::exchange(end, -1));
    }

    // A new connection from the accepting thread.
    void adopt(int socket)
    {
        if (m_open.fetch_add(1) >= m_limits.max_connections) {
            send_status(socket, 503);
            Connection refused { socket };
            close(refused);
            return;
        }
        hand_back(Connection { socket, {}, Clock::now() + m_limits.header_timeout, 0 });
    }

private:
    // To the front: a new connection, or one a worker keeps alive for its next request.
    void hand_back(Connection connection)
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_stopping) {
                m_inbox.push_back(std::move(connection));
                connection.socket = -1;
            }
        }
        if (connection.socket >= 0)
            close(connection);
        wake();
    }

    void wake()
    {
        char const byte = 0;
        if (m_wake[1] >= 0)
            (void)::write(m_wake[1], &byte, 1);
    }

    void close(Connection& connection)
    {
        if (connection.socket < 0)
            return;
        ::close(std::exchange(connection.socket, -1));
        m_open.fetch_sub(1);
    }

    void refuse(Connection& connection, int status)
    {
        send_status(connection.socket, status);
        close(connection);
    }

    enum class Reading {
        Open,
        Ended, // the client has sent all it will send (it may still read the reply)
        Broken,
    };

    // Reads what has arrived, up to a little more than the largest head.
    Reading receive(Connection& connection)
    {
        char buffer[4096];
        while (connection.received.size() <= m_limits.max_head_bytes) {
            ssize_t const got = ::recv(connection.socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                connection.received.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (got == 0)
                return Reading::Ended;
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? Reading::Open : Reading::Broken;
        }
        return Reading::Open;
    }

    // Whether the connection has left the front: its head complete (handed to a worker) or the
    // request refused.
    bool advance(Connection& connection)
    {
        auto const size = head_size(connection.received);
        if (!size || *size > m_limits.max_head_bytes) {
            if (connection.received.size() <= m_limits.max_head_bytes)
                return false;
            refuse(connection, 431);
            return true;
        }
        if (auto const status
            = refusal_status(std::string_view(connection.received).substr(0, *size), m_limits.body_routes)) {
            refuse(connection, *status);
            return true;
        }
        {
            std::lock_guard lock(m_mutex);
            m_ready.push_back(std::move(connection));
        }
        connection.socket = -1;
        m_ready_changed.notify_one();
        return true;
    }

    void run_front()
    {
        std::vector<Connection> pending;
        std::vector<pollfd> descriptors;
        while (true) {
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping)
                    break;
                for (auto& connection : m_inbox)
                    pending.push_back(std::move(connection));
                m_inbox.clear();
            }
            // A kept-alive connection may hold its next head already (pipelining).
            std::erase_if(pending, [this](Connection& connection) { return advance(connection); });

            auto const now = Clock::now();
            auto earliest = now + std::chrono::hours(1);
            descriptors.assign(1, pollfd { m_wake[0], POLLIN, 0 });
            for (auto const& connection : pending) {
                descriptors.push_back({ connection.socket, POLLIN, 0 });
                earliest = std::min(earliest, connection.deadline);
            }
            auto const wait
                = std::chrono::ceil<std::chrono::milliseconds>(std::max(earliest - now, Clock::duration(0)));
            if (::poll(descriptors.data(), descriptors.size(), static_cast<int>(wait.count())) < 0 && errno != EINTR)
                break;
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0) { }

            for (std::size_t n = 0; n < pending.size(); ++n) {
                auto& connection = pending[n];
                if (descriptors[n + 1].revents == 0)
                    continue;
                auto const reading = receive(connection);
                if (reading == Reading::Broken)
                    close(connection);
                else if (advance(connection))
                    connection.socket = -1;
                else if (reading == Reading::Ended)
                    close(connection); // gone before its head was whole
            }
            auto const checked = Clock::now();
            for (auto& connection : pending) {
                if (connection.socket < 0 || checked < connection.deadline)
                    continue;
                // Nothing sent: an idle connection is closed quietly.
                if (connection.received.empty())
                    close(connection);
                else
                    refuse(connection, 408);
            }
            std::erase_if(pending, [](Connection const& connection) { return connection.socket < 0; });
        }
        for (auto& connection : pending)
            close(connection);
    }

    void run_worker()
    {
        while (true) {
            Connection connection;
            {
                std::unique_lock lock(m_mutex);
                m_ready_changed.wait(lock, [this] { return m_stopping || !m_ready.empty(); });
                if (m_stopping)
                    return;
                connection = std::move(m_ready.front());
                m_ready.pop_front();
            }
            serve(std::move(connection));
        }
    }

    void serve(Connection connection)
    {
        SocketStream stream(connection.socket, std::move(connection.received), m_limits.io_timeout,
            Clock::now() + m_limits.body_timeout);
        bool const last = ++connection.requests >= m_limits.max_requests_per_connection;
        bool closed = false;
        bool const replied = m_server.process_request(stream, last, closed, [](httplib::Request&) {});
        if (!replied || closed || last) {
            ::shutdown(connection.socket, SHUT_WR);
            close(connection);
            return;
        }
        connection.received = stream.unread();
        connection.deadline = Clock::now() + m_limits.header_timeout;
        hand_back(std::move(connection));
    }

    FrontedServer& m_server;
    FrontLimits const m_limits;
    int m_wake[2] { -1, -1 };
    std::atomic<std::size_t> m_open { 0 };
    std::mutex m_mutex;
    bool m_stopping { true };
    std::vector<Connection> m_inbox;
    std::deque<Connection> m_ready;
    std::condition_variable m_ready_changed;
    std::thread m_front;
    std::vector<std::thread> m_workers;
};

FrontedServer::FrontedServer(FrontLimits limits)
    : m_front(std::make_unique<Front>(*this, limits))
{
    new_task_queue = [] { return new InlineQueue; };
    // A reply goes out as a head and a body: without this the body would wait for the client's
    // delayed acknowledgement of the head, some 40 ms, on every kept-alive request.
    set_tcp_nodelay(true);
    std::size_t largest_body = 0;
    for (auto const& route : limits.body_routes)
        largest_body = std::max(largest_body, route.max_bytes);
    // The library's own limit too, should a body ever get past the front.
    set_payload_max_length(largest_body);
}

FrontedServer::~FrontedServer() = default;

bool FrontedServer::serve()
{
    if (!m_front->start())
        return false;
    bool const served = listen_after_bind();
    m_front->stop();
    return served;
}

bool FrontedServer::process_and_close_socket(socket_t socket)
{
    m_front->adopt(socket);
    return true;
}

} // namespace velmora::lyricsd
