/*
 * Runs a loopback HTTP station on a background thread. The constructor binds a listening socket on
 * a port the kernel picks and starts serve, which polls the listener every 50 ms and gives each
 * accepted connection its own thread running answer. answer reads up to the blank line that ends
 * the headers and records the request line and the metadata flag under the mutex. It then replies
 * in the one fixed behaviour; the ICY case loops the MP3 with a title block after every 8192 audio
 * bytes. m_stopping, set by the destructor, is checked by every wait loop, which lets the
 * destructor join the serving thread and then every connection thread.
 */
#include "tests/engine/stream_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::engine::test {
namespace {

using namespace std::chrono_literals;

// Returns the listening descriptor and writes its port into port: the address is bound with port 0
// so the kernel chooses a free one, and getsockname reads back which one it chose.
int listen_on_loopback(std::uint16_t& port)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 8);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

// Loops because send may write fewer bytes than asked. MSG_NOSIGNAL turns a peer that has hung up
// into a failed send rather than SIGPIPE, so only that connection's loop ends.
bool send_all(int connection, std::string const& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        auto written = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

// A metadata block: a length byte (in 16-byte units) and the text padded with NULs.
std::string metadata_block(std::string const& text)
{
    // Rounds up to whole 16-byte units: a 20-byte title gives units 2 and a block of 33 bytes, the
    // last 12 of them NUL; empty text gives a single zero byte.
    auto units = (text.size() + 15) / 16;
    std::string block(1, static_cast<char>(units));
    block += text;
    block.resize(1 + units * 16, '\0');
    return block;
}

} // namespace

StreamServer::StreamServer(Behaviour behaviour, std::string mp3)
    : m_behaviour(behaviour)
    , m_mp3(std::move(mp3))
{
    // Listening starts before the thread, so port() and url() are valid as soon as the constructor
    // returns.
    m_listener = listen_on_loopback(m_port);
    m_thread = std::thread(&StreamServer::serve, this);
}

StreamServer::~StreamServer()
{
    // The flag comes first so serve and every answer leave their 50 ms waits; shutting down the
    // listener wakes a poll blocked on it. Connection threads are joined only after serve has
    // ended, because serve is what adds to m_connections.
    m_stopping = true;
    shutdown(m_listener, SHUT_RDWR);
    close(m_listener);
    m_thread.join();
    for (auto& connection : m_connections)
        connection.join();
}

std::string StreamServer::url(std::string const& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string StreamServer::request_line() const
{
    std::lock_guard lock(m_mutex);
    return m_request_line;
}

void StreamServer::set_titles(std::string first, std::string second)
{
    std::lock_guard lock(m_mutex);
    m_first_title = std::move(first);
    m_second_title = std::move(second);
}

bool StreamServer::asked_for_metadata() const
{
    std::lock_guard lock(m_mutex);
    return m_asked_for_metadata;
}

// Gives a port that had a listener a moment ago and now has none, for tests that need a refused
// connection.
std::uint16_t StreamServer::closed_port()
{
    std::uint16_t port = 0;
    int listener = listen_on_loopback(port);
    close(listener);
    return port;
}

void StreamServer::serve()
{
    while (!m_stopping) {
        // A 50 ms poll instead of a blocking accept lets the loop see m_stopping within that time.
        pollfd waiting { m_listener, POLLIN, 0 };
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        int connection = accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        // A thread per connection keeps a stalled or endless answer from holding up the next
        // accept; the socket is closed when answer returns.
        m_connections.emplace_back([this, connection] {
            answer(connection);
            close(connection);
        });
    }
}

void StreamServer::answer(int connection)
{
    std::string request;
    char buffer[4096];
    // Reads until the first CRLF CRLF; a client that closes or fails before then gets no reply and
    // nothing is recorded. A poll timeout just loops and rechecks m_stopping.
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd waiting { connection, POLLIN, 0 };
        if (m_stopping || poll(&waiting, 1, 50) < 0)
            return;
        if ((waiting.revents & POLLIN) == 0)
            continue;
        auto received = recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(received));
    }
    {
        std::lock_guard lock(m_mutex);
        // Each connection overwrites these, so request_line and asked_for_metadata report the
        // latest request. strcasestr matches the header name and value without regard to case,
        // anywhere in the request.
        m_request_line = request.substr(0, request.find("\r\n"));
        m_asked_for_metadata = strcasestr(request.c_str(), "Icy-MetaData: 1") != nullptr;
    }
    // The first four behaviours return and the connection closes; SilentAfterAccept and
    // StallAfterHeaders fall through to the loop below, which holds the connection open without
    // sending until the server stops.
    switch (m_behaviour) {
    case Behaviour::IcyStream:
        stream_icy(connection);
        return;
    case Behaviour::WebPage:
        send_all(connection,
            "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>Welcome to our station!</body></html>");
        return;
    case Behaviour::NotFound:
        send_all(connection, "HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\n\r\nno such stream");
        return;
    case Behaviour::ShortStream:
        send_all(connection,
            "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nicy-name: Test FM\r\n\r\n" + m_mp3.substr(0, 32768));
        return;
    case Behaviour::SilentAfterAccept:
        break;
    case Behaviour::StallAfterHeaders:
        send_all(
            connection, "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nicy-br: 128\r\n\r\n" + m_mp3.substr(0, 32768));
        break;
    }
    while (!m_stopping)
        std::this_thread::sleep_for(20ms);
}

// 48 KiB at once (what a station sends to fill a new listener's buffer), then twice real time.
// The title changes after 80 KiB, some three seconds into playback.
void StreamServer::stream_icy(int connection)
{
    // Must equal the icy-metaint header: the client expects a metadata block after exactly this
    // many audio bytes.
    constexpr std::size_t interval = 8192;
    if (!send_all(connection,
            "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nicy-name: Test FM\r\nicy-br: 128\r\n"
            "icy-metaint: 8192\r\n\r\n"))
        return;
    std::size_t offset = 0;
    std::size_t sent = 0;
    auto started = std::chrono::steady_clock::now();
    while (!m_stopping) {
        std::string chunk;
        // Fills exactly interval bytes, wrapping to the start of the MP3: with a 48000-byte file,
        // offset 40960 takes 7040 bytes, wraps to 0 and takes 1152 more.
        while (chunk.size() < interval) {
            auto take = std::min(interval - chunk.size(), m_mp3.size() - offset);
            chunk += m_mp3.substr(offset, take);
            offset = (offset + take) % m_mp3.size();
        }
        std::string title;
        {
            std::lock_guard lock(m_mutex);
            // sent counts audio bytes only, so chunks sent at 0 through 73728 carry the first
            // title (with an empty StreamUrl) and from 81920 on the second; the titles are copied
            // under the lock because set_titles may change them.
            title = sent < 80 * 1024 ? "StreamTitle='" + m_first_title + "';StreamUrl='';"
                                     : "StreamTitle='" + m_second_title + "';";
        }
        chunk += metadata_block(title);
        if (!send_all(connection, chunk))
            return;
        sent += interval;
        // Once more than 48 KiB is out, each further chunk waits for its due time at 32000 bytes a
        // second, twice 128 kbps. After the seventh chunk sent is 57344, so due is started + 8192
        // × 1000 / 32000 = 256 ms.
        if (sent > 48 * 1024) {
            auto due = started + std::chrono::milliseconds((sent - 48 * 1024) * 1000 / 32000);
            while (!m_stopping && std::chrono::steady_clock::now() < due)
                std::this_thread::sleep_for(10ms);
        }
    }
}

} // namespace velmora::engine::test
