#pragma once
// The HTTP library's view of one connection once lyricsd's front has read a request's head:
// the bytes the front already holds come first, then the socket. Reading and writing wait at
// most the I/O time-out for each step, and reading stops for good at the deadline, so a body
// that trickles in cannot hold a worker for longer than that.

#include <chrono>
#include <httplib.h>
#include <string>

namespace velmora::lyricsd {

class SocketStream final : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    SocketStream(
        int socket, std::string received, std::chrono::milliseconds io_timeout, Clock::time_point read_deadline);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* destination, std::size_t size) override;
    ssize_t write(char const* source, std::size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return m_socket; }

    // What was received and not read yet (the start of a pipelined next request).
    std::string unread() const { return m_received.substr(m_read); }

private:
    bool wait(short events) const;

    int m_socket;
    std::string m_received;
    std::size_t m_read { 0 };
    std::chrono::milliseconds m_io_timeout;
    Clock::time_point m_read_deadline;
};

} // namespace velmora::lyricsd
