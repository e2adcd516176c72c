#pragma once
// A loopback TCP server for the cases a well-behaved HTTP server cannot play: one that
// stalls, or one that closes in the middle of a body. Each accepted connection is handed to
// the behaviour on the server's thread.

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace velmora::http::test {

class RawServer {
public:
    using Behaviour = std::function<void(int connection)>;

    explicit RawServer(Behaviour behaviour)
        : m_behaviour(std::move(behaviour))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                int const connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0 || m_stopping)
                    break;
                m_behaviour(connection);
                ::close(connection);
            }
        });
    }

    ~RawServer()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }

    std::string url(std::string const& path = "/") const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    // Reads the request head (up to the blank line) so that the client is waiting for a reply.
    static void read_request(int connection)
    {
        std::string head;
        char byte;
        while (head.find("\r\n\r\n") == std::string::npos && ::read(connection, &byte, 1) == 1)
            head += byte;
    }

    static void write_all(int connection, std::string const& bytes)
    {
        for (std::size_t at = 0; at < bytes.size();) {
            ssize_t const written = ::send(connection, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (written <= 0)
                return;
            at += static_cast<std::size_t>(written);
        }
    }

private:
    Behaviour m_behaviour;
    int m_listener { -1 };
    int m_port { 0 };
    std::atomic<bool> m_stopping { false };
    std::thread m_thread;
};

} // namespace velmora::http::test
