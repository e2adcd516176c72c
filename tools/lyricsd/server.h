#pragma once
// lyricsd's HTTP service: every lyrics endpoint the player calls, with the reply grammar of
// reply_writer.h, the statistics pings (counted, readable at /admin/statistics), the event
// notice query and, optionally, static files.
//
// Replies are UTF-8 and say so ("text/html; charset=utf-8"). A malformed query (a missing
// key, an id that is not a positive number, a signature that is not 32 hexadecimal
// characters) gets an empty reply, which the player takes for no reply.
//
// Requests pass a front first (fronted_server.h): a head must arrive whole within a time limit,
// bodies are refused unread (but for uploads, up to their limit), and a few workers serve
// complete requests, so slow or idle clients cannot keep the others waiting. The workers query
// the catalogue at once, each through a connection of its own.
//
// Contributions arrive at the upload endpoint (upload.h). When the catalogue fails (a lost
// database server), a request gets 503 with an empty body, which the player takes for no reply.

#include "tools/lyricsd/catalogue.h"
#include "tools/lyricsd/fronted_server.h"
#include "tools/lyricsd/upload.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::lyricsd {

struct ServerOptions {
    std::string host { "127.0.0.1" };
    int port { 0 }; // 0: any free port
    std::optional<std::filesystem::path> static_folder;
    std::string notice_id; // the event notice, when both are given
    std::string notice_page;
    // Time and size limits of requests (fronted_server.h). Only the upload endpoint takes a
    // body (max_upload_bytes); any other is refused with 413 before it is read.
    FrontLimits front;
    bool uploads { true }; // false: the upload endpoint is not served
    UploadPolicy upload_policy;
    // Peers whose X-Forwarded-For names the uploader (a load balancer in front).
    std::vector<std::string> trusted_proxies;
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
