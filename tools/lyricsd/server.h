#pragma once
// lyricsd's HTTP service: every lyrics endpoint the player calls, with the reply grammar of
// reply_writer.h, the statistics pings (counted, readable at /admin/statistics), the event
// notice query and, optionally, static files.
//
// Replies are UTF-8 and say so ("text/html; charset=utf-8"). A malformed query (a missing
// key, an id that is not a positive number, a signature that is not 32 hexadecimal
// characters) gets an empty reply, which the player takes for no reply.

#include "tools/lyricsd/catalogue.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace velmora::lyricsd {

struct ServerOptions {
    std::string host { "127.0.0.1" };
    int port { 0 }; // 0: any free port
    std::optional<std::filesystem::path> static_folder;
    std::string notice_id; // the event notice, when both are given
    std::string notice_page;
};

class Server {
public:
    explicit Server(Catalogue, ServerOptions);
    ~Server();

    // Binds the address; the error says why it failed. Returns the port bound.
    std::expected<int, std::string> bind();
    // Serves until stop() (from another thread).
    void run();
    void stop();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace velmora::lyricsd
