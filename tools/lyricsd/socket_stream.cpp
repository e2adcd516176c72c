/*
 * Presents one connection to the HTTP library after the front has read the request head. Bytes the
 * front already received are handed out first, and only then is the socket read. Every socket wait
 * goes through wait(), which polls for at most the I/O time-out; for reads it is also capped by
 * the time left before the read deadline. The peer and local addresses are read from the socket on
 * request.
 */
#include "tools/lyricsd/socket_stream.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace velmora::lyricsd {
namespace {

void address_of(sockaddr_storage const& address, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    // For an address family other than IPv4 or IPv6, ip becomes empty and port is left as it was.
    if (address.ss_family == AF_INET) {
        auto const& v4 = reinterpret_cast<sockaddr_in const&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        auto const& v6 = reinterpret_cast<sockaddr_in6 const&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

} // namespace

SocketStream::SocketStream(
    int socket, std::string received, std::chrono::milliseconds io_timeout, Clock::time_point read_deadline)
    : m_socket(socket)
    , m_received(std::move(received))
    , m_io_timeout(io_timeout)
    , m_read_deadline(read_deadline)
{ }

bool SocketStream::wait(short events) const
{
    auto limit = m_io_timeout;
    if (events == POLLIN) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(m_read_deadline - Clock::now());
        // With an I/O time-out of 5000 ms and the deadline 1200 ms away, a read waits at most 1200
        // ms; once the deadline has passed the limit is 0, so poll returns at once and reads fail.
        limit = std::min(limit, std::max(left, std::chrono::milliseconds(0)));
    }
    pollfd descriptor { m_socket, events, 0 };
    int result = 0;
    // A poll interrupted by a signal is restarted. Only a ready descriptor counts as success; a
    // time-out (0) or an error (-1) returns false.
    do
        result = ::poll(&descriptor, 1, static_cast<int>(limit.count()));
    while (result < 0 && errno == EINTR);
    return result > 0;
}

bool SocketStream::is_readable() const
{
    // Buffered bytes count as readable without touching the socket.
    return m_read < m_received.size() || wait(POLLIN);
}

bool SocketStream::is_writable() const
{
    return wait(POLLOUT);
}

ssize_t SocketStream::read(char* destination, std::size_t size)
{
    if (m_read < m_received.size()) {
        // One call returns only buffered bytes, even when size asks for more, and the socket is
        // read on later calls.
        std::size_t const taken = std::min(size, m_received.size() - m_read);
        std::memcpy(destination, m_received.data() + m_read, taken);
        m_read += taken;
        return static_cast<ssize_t>(taken);
    }
    if (!wait(POLLIN))
        return -1;
    ssize_t received = 0;
    // recv returns 0 when the peer has closed the connection, and -1 on error.
    do
        received = ::recv(m_socket, destination, size, 0);
    while (received < 0 && errno == EINTR);
    return received;
}

ssize_t SocketStream::write(char const* source, std::size_t size)
{
    if (!wait(POLLOUT))
        return -1;
    ssize_t sent = 0;
    do
        sent = ::send(m_socket, source, size, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

void SocketStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    // If getpeername fails, ip and port keep the values the caller passed in.
    if (::getpeername(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        address_of(address, ip, port);
}

void SocketStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        address_of(address, ip, port);
}

} // namespace velmora::lyricsd
