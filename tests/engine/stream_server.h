#pragma once
// A radio station on 127.0.0.1 for the stream tests: it answers one kind of way (an ICY MP3
// stream with titles, a web page, a 404, or silence) to every connection, on a port of its own.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::engine::test {

class StreamServer {
public:
    enum class Behaviour {
        IcyStream, // "icy-name: Test FM", "icy-br: 128", titles every 8 KiB of MP3
        WebPage, // 200 with text/html
        NotFound, // 404
        SilentAfterAccept, // reads the request, never answers
        StallAfterHeaders, // answers, sends 32 KiB of audio (2 s), then nothing
        ShortStream, // answers, sends 32 KiB of audio (2 s) and "icy-name: Test FM", closes
    };

    // mp3 is looped as the stream's audio.
    StreamServer(Behaviour, std::string mp3 = {});
    ~StreamServer();

    // The ICY stream's two titles (before and after its first 80 KiB), for connections made
    // from now on.
    void set_titles(std::string first, std::string second);

    std::uint16_t port() const { return m_port; }
    std::string url(std::string const& path = "/radio") const;
    // The first request line received ("GET /Radio HTTP/1.1") and whether it asked for metadata.
    std::string request_line() const;
    bool asked_for_metadata() const;

    static std::uint16_t closed_port();

private:
    void serve();
    void answer(int connection);
    void stream_icy(int connection);

    Behaviour m_behaviour;
    std::string m_mp3;
    int m_listener { -1 };
    std::uint16_t m_port { 0 };
    std::atomic<bool> m_stopping { false };
    mutable std::mutex m_mutex;
    std::string m_request_line;
    bool m_asked_for_metadata { false };
    std::string m_first_title { "Artist - Song" };
    std::string m_second_title { "Rock; Roll" };
    std::vector<std::thread> m_connections;
    std::thread m_thread;
};

} // namespace velmora::engine::test
