#pragma once
// The single-instance channel: how a second start of a program speaks to the first. The
// first instance (the holder of the program's named mutex) listens on a Unix socket in the
// per-user runtime directory ($XDG_RUNTIME_DIR/velmora/<name>.socket); a second instance
// connects and sends requests, each answered by the first instance's window:
//
//   query             -> InstanceQuery (answer: non-zero when the first instance is hidden)
//   open_file(path)   -> InstanceOpenFile, wParam: the full path (no length limit of its own)
//   command(id)       -> Command with that id (a tray toggle, an exit ...)
//   raise             -> InstanceRaise (show the owner window and bring it to the front)
//
// The socket directory is private to the user (mode 0700), so only the user's own processes
// can connect. Requests are checked before they reach a window: an unknown kind, a path
// longer than 64 KiB or a command number beyond 16 bits ends the connection unanswered.
//
// Threads: the listener accepts and reads on a thread of its own and hands each request to
// the thread that created it through a message window of that thread, so the target window
// answers on its own thread, in its own loop (also while a modal dialog runs). The listener
// is destroyed on that same thread; a request still waiting is then answered with an error.

#include "common/unique_fd.h"
#include "platform/core/window.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace velmora::platform {

inline constexpr std::size_t instance_path_limit = 65'536;

enum class InstanceRequest : std::uint32_t {
    Query = 1,
    OpenFile = 2,
    Command = 3,
    Raise = 4,
};

// The second instance's end.
class InstanceChannel {
public:
    // Connects to the channel of this name. While no instance listens yet (the first one is
    // still starting), it tries again until `patience` has passed.
    static std::expected<InstanceChannel, std::string> connect(
        std::string_view name, std::chrono::milliseconds patience = std::chrono::milliseconds { 0 });

    InstanceChannel(InstanceChannel&&) noexcept = default;
    InstanceChannel& operator=(InstanceChannel&&) noexcept = default;

    // Each answers the first instance's result. An error says what failed (the first instance
    // went away, did not answer within the reply timeout, refused the request).
    std::expected<LResult, std::string> query();
    std::expected<LResult, std::string> open_file(std::string_view path);
    std::expected<LResult, std::string> command(unsigned command);
    std::expected<LResult, std::string> raise();

    void set_reply_timeout(std::chrono::milliseconds timeout) { m_reply_timeout = timeout; }

private:
    explicit InstanceChannel(int fd)
        : m_fd(fd)
    { }
    std::expected<LResult, std::string> request(InstanceRequest, std::uint32_t command, std::string_view text);

    common::UniqueFd m_fd;
    std::chrono::milliseconds m_reply_timeout { 10'000 };
};

// The first instance's end.
class InstanceListener {
public:
    // Listens on the channel of this name and delivers requests to target. The caller holds the
    // program's named mutex, so a socket left behind by an instance that died is replaced.
    static std::expected<std::unique_ptr<InstanceListener>, std::string> listen(
        std::string_view name, WindowHandle target);

    ~InstanceListener();
    InstanceListener(InstanceListener const&) = delete;
    InstanceListener& operator=(InstanceListener const&) = delete;

    std::string const& socket_path() const { return m_socket_path; }

    struct State;

private:
    InstanceListener() = default;

    std::shared_ptr<State> m_state;
    std::string m_socket_path;
};

// The socket file of a channel name: <runtime directory>/<name>.socket.
std::expected<std::string, std::string> instance_socket_path(std::string_view name);

} // namespace velmora::platform
