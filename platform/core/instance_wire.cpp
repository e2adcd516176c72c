/*
 * Reads and writes exact byte counts on a socket against a deadline, and creates the listening or
 * connecting Unix stream socket. read_exact and write_exact loop on wait_ready. It polls the
 * descriptor, plus an optional stop descriptor, for the time left until one deadline set at entry.
 * The timeout therefore covers the whole transfer, not each chunk.
 */
#include "platform/core/instance_wire.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmora::platform::detail {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, for poll; 0 once it has passed.
int remaining(Clock::time_point deadline)
{
    // A deadline 300 ms ahead gives 300. One already past gives 0, so poll returns at once and the
    // wait counts as a timeout.
    auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until fd is ready for `events`; false on timeout, error or a readable stop_fd.
bool wait_ready(int fd, short events, Clock::time_point deadline, int stop_fd)
{
    for (;;) {
        pollfd fds[2] = { { fd, events, 0 }, { stop_fd, POLLIN, 0 } };
        // With no stop_fd only the first entry is polled, so the -1 entry is never passed.
        int const count = poll(fds, stop_fd >= 0 ? 2 : 1, remaining(deadline));
        // An interrupted poll retries with the time left recomputed.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        if (stop_fd >= 0 && fds[1].revents != 0)
            return false;
        // Error or hang-up flags also count as ready; the following recv or send then reports the
        // failure.
        return fds[0].revents != 0;
    }
}

std::expected<sockaddr_un, std::string> address_of(std::string const& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus its NUL, so the longest path accepted is one byte shorter
    // than the field.
    if (path.size() >= sizeof(address.sun_path))
        return std::unexpected(
            "socket path longer than " + std::to_string(sizeof(address.sun_path) - 1) + " bytes: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

} // namespace

bool read_exact(int fd, void* data, std::size_t size, std::chrono::milliseconds timeout, int stop_fd)
{
    auto const deadline = Clock::now() + timeout;
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        if (!wait_ready(fd, POLLIN, deadline, stop_fd))
            return false;
        ssize_t const got = recv(fd, bytes, size, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // A recv of 0 is end of file: the peer closed before size bytes arrived.
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool write_exact(int fd, void const* data, std::size_t size, std::chrono::milliseconds timeout)
{
    auto const deadline = Clock::now() + timeout;
    auto const* bytes = static_cast<char const*>(data);
    while (size > 0) {
        if (!wait_ready(fd, POLLOUT, deadline, -1))
            return false;
        // MSG_NOSIGNAL: a peer that went away is an error here, not a SIGPIPE.
        ssize_t const sent = send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

std::expected<int, std::string> listen_socket(std::string const& path)
{
    auto address = address_of(path);
    if (!address)
        return std::unexpected(address.error());
    // Non-blocking, so that accept in the listener fails rather than blocks when no connection is
    // pending.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return std::unexpected(std::string("cannot make a socket: ") + std::strerror(errno));
    // Removes a socket file left by an earlier listener, which would make bind fail. The result is
    // ignored because the file is often absent.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr const*>(&*address), sizeof(*address)) != 0 || listen(fd, SOMAXCONN) != 0) {
        // errno is read into the message before close, which could change it.
        std::string message = "cannot listen on " + path + ": " + std::strerror(errno);
        close(fd);
        return std::unexpected(std::move(message));
    }
    return fd;
}

std::expected<int, std::string> connect_socket(std::string const& path)
{
    auto address = address_of(path);
    if (!address)
        return std::unexpected(address.error());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::unexpected(std::string("cannot make a socket: ") + std::strerror(errno));
    int result;
    do
        result = connect(fd, reinterpret_cast<sockaddr const*>(&*address), sizeof(*address));
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        std::string message = "cannot connect to " + path + ": " + std::strerror(errno);
        close(fd);
        return std::unexpected(std::move(message));
    }
    return fd;
}

} // namespace velmora::platform::detail
