#pragma once
// The HTTP library's server behind a front that reads every request's head itself, so that slow
// clients cannot starve the others. The library accepts connections; the front (one thread,
// poll) collects each request's head within a time limit and a size limit, refuses bodies that
// the route does not take before a byte of them is read, and hands complete heads to a few
// workers, which run the library's routing and write the reply. A connection kept alive goes
// back to the front between requests, so neither an idle nor a dribbling client holds a worker.
//
// What the front answers itself, closing the connection:
//   408 the head was not whole within header_timeout of the connection opening (or of the
//       previous reply); a connection that sent nothing is closed without a reply
//   431 a head larger than max_head_bytes
//   400, 411, 413 see refusal_status() (request_head.h)
//   503 more than max_connections open at once

#include "tools/lyricsd/request_head.h"

#include <chrono>
#include <cstddef>
#include <httplib.h>
#include <memory>
#include <vector>

namespace velmora::lyricsd {

struct FrontLimits {
    std::chrono::milliseconds header_timeout { 5000 };
    std::size_t max_head_bytes { 16 * 1024 };
    std::size_t max_connections { 512 };
    std::size_t workers { 8 };
    // A worker waits at most this long for each read or write, and reads an accepted body for
    // at most body_timeout in all.
    std::chrono::milliseconds io_timeout { 5000 };
    std::chrono::milliseconds body_timeout { 30000 };
    std::size_t max_requests_per_connection { 100 };
    // The routes that take a body; every other request with a body is refused (413).
    std::vector<BodyRoute> body_routes;
};

class FrontedServer final : public httplib::Server {
public:
    explicit FrontedServer(FrontLimits);
    ~FrontedServer() override;
    FrontedServer(FrontedServer const&) = delete;
    FrontedServer& operator=(FrontedServer const&) = delete;

    // Accepts after bind_to_port() or bind_to_any_port() until stop() (from another thread);
    // the front and the workers run meanwhile. False when the front cannot start.
    bool serve();

private:
    // Called on the accepting thread for each new connection: hands it to the front.
    bool process_and_close_socket(socket_t) override;

    class Front;
    std::unique_ptr<Front> m_front;
};

} // namespace velmora::lyricsd
