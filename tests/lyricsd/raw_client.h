/*
 * Opens one TCP connection to a loopback port in its constructor and records whether connect
 * succeeded; it never reconnects. A test sends bytes with send, may half-close with
 * finish_sending, and then collects the reply with read_until_closed. closed() tells a server
 * close apart from a deadline that passed first. The object owns the descriptor: a move hands it
 * over, leaving -1 behind, so only the holder closes it.
 */
#pragma once
// A client of raw bytes on 127.0.0.1, for tests that send what no HTTP library would.

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace velmora::lyricsd {

class RawClient {
public:
    explicit RawClient(int port)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    RawClient(RawClient&& other) noexcept
        : m_socket(std::exchange(other.m_socket, -1))
        , m_connected(other.m_connected)
    { }
    RawClient(RawClient const&) = delete;
    ~RawClient()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    bool connected() const { return m_connected; }
    // MSG_NOSIGNAL turns a write to a closed peer into a false return instead of SIGPIPE, which
    // would end the test process. A true result only means some bytes were taken.
    bool send(std::string_view bytes) { return ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0; }
    // Says that nothing more will be sent; the reply can still be read.
    void finish_sending() { ::shutdown(m_socket, SHUT_WR); }
    // Everything until the server closes, or what came within the time.
    std::string read_until_closed(std::chrono::milliseconds within)
    {
        std::string received;
        using Clock = std::chrono::steady_clock;
        auto const deadline = Clock::now() + within;
        while (Clock::now() < deadline) {
            pollfd descriptor { m_socket, POLLIN, 0 };
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // The wait is at least 1 ms, so a last fraction under a millisecond still waits
            // instead of polling with zero. Timeouts and poll errors just loop until the deadline.
            if (::poll(&descriptor, 1, static_cast<int>(std::max(left.count(), 1L))) <= 0)
                continue;
            char buffer[4096];
            ssize_t const got = ::recv(m_socket, buffer, sizeof buffer, 0);
            // Zero is the server's orderly close; an error ends the reading the same way.
            if (got <= 0) {
                m_closed = true;
                break;
            }
            received.append(buffer, static_cast<std::size_t>(got));
        }
        return received;
    }
    bool closed() const { return m_closed; }

private:
    int m_socket { -1 };
    bool m_connected { false };
    bool m_closed { false };
};

} // namespace velmora::lyricsd
