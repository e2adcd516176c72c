#pragma once
// A lyrics service on 127.0.0.1 whose every answer the test writes: a connection thread per
// request, so one request can be held back (until the test lets it go) while others are
// answered. Each request's path and query are kept in arrival order.

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmora::test {

class ScriptedService {
public:
    // An answer starting with this is sent cut short: its length says ten times more.
    static constexpr std::string_view cut_marker = "\x01cut\x01";
    // The reply body for a request target ("/path?query"); held requests wait for release().
    using Answer = std::function<std::string(std::string const& target)>;
    using Hold = std::function<bool(std::string const& target)>;

    explicit ScriptedService(Answer answer, Hold hold = {})
        : m_answer(std::move(answer))
        , m_hold(std::move(hold))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { accept_all(); });
    }

    ~ScriptedService()
    {
        m_stopping = true;
        release();
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
        for (auto& connection : m_connections)
            connection.join();
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // Lets every held request go on (answered as the script says at that moment).
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    std::vector<std::string> targets() const
    {
        std::lock_guard lock(m_mutex);
        return m_targets;
    }
    int count(std::string const& part) const
    {
        int found = 0;
        for (auto const& target : targets())
            found += target.find(part) != std::string::npos ? 1 : 0;
        return found;
    }
    int held() const { return m_held; }
    // Requests answered (or refused) completely.
    int answered() const { return m_answered; }

private:
    void accept_all()
    {
        for (;;) {
            int const connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0 || m_stopping) {
                if (connection >= 0)
                    ::close(connection);
                return;
            }
            std::lock_guard lock(m_mutex);
            m_connections.emplace_back([this, connection] {
                serve(connection);
                ::close(connection);
            });
        }
    }

    void serve(int connection)
    {
        std::string head;
        char byte;
        while (head.find("\r\n\r\n") == std::string::npos && ::read(connection, &byte, 1) == 1)
            head += byte;
        auto const first_space = head.find(' ');
        auto const second_space = head.find(' ', first_space + 1);
        if (first_space == std::string::npos || second_space == std::string::npos)
            return;
        std::string const target = head.substr(first_space + 1, second_space - first_space - 1);
        {
            std::unique_lock lock(m_mutex);
            m_targets.push_back(target);
            if (m_hold && m_hold(target)) {
                ++m_held;
                m_changed.wait(lock, [this] { return m_released || m_stopping; });
            }
        }
        std::string body = m_answer(target);
        // A cut reply: it announces more than it sends, then the connection closes.
        std::size_t announced = body.size();
        if (body.starts_with(cut_marker)) {
            body.erase(0, cut_marker.size());
            announced = body.size() * 10 + 100;
        }
        std::string const reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
            + std::to_string(announced) + "\r\nConnection: close\r\n\r\n" + body;
        for (std::size_t at = 0; at < reply.size();) {
            ssize_t const written = ::send(connection, reply.data() + at, reply.size() - at, MSG_NOSIGNAL);
            if (written <= 0)
                break;
            at += static_cast<std::size_t>(written);
        }
        ++m_answered;
    }

    Answer m_answer;
    Hold m_hold;
    int m_listener { -1 };
    int m_port { 0 };
    std::atomic<bool> m_stopping { false };
    std::atomic<int> m_held { 0 };
    std::atomic<int> m_answered { 0 };
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released { false };
    std::vector<std::string> m_targets;
    std::vector<std::thread> m_connections;
    std::thread m_thread;
};

} // namespace velmora::test
