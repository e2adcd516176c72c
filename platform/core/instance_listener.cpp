/*
 * Serves a single-instance channel. A worker thread accepts one Unix-socket connection at a time,
 * reads fixed-size request records plus optional text, and hands each request to the owner thread
 * by posting a message to a private window. That window's handler runs deliver on the owner
 * thread, which sends the matching message to the target window and stores the result in the
 * shared slot. The worker waits on a condition variable for that result, writes the reply and
 * reads the next request. A wake-up pipe lets the destructor break the worker out of poll, its
 * reads and the wait.
 */
#include "common/messages.h"
#include "platform/core/instance_channel.h"
#include "platform/core/instance_wire.h"

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace velmora::platform {

namespace {

// A client that connected must send its request within this time, or it is dropped so that
// the next second instance is served.
constexpr std::chrono::milliseconds request_timeout { 5'000 };
constexpr std::chrono::milliseconds reply_timeout { 5'000 };

// Rejects a record whose magic differs, whose text exceeds instance_path_limit, or whose kind is
// unknown (the final return false). Only OpenFile may carry text. A Command must have no text and
// a number that fits 16 bits, so 0x10000 is refused.
bool valid_request(detail::InstanceRequestRecord const& record)
{
    if (record.magic != detail::instance_magic || record.text_length > instance_path_limit)
        return false;
    switch (static_cast<InstanceRequest>(record.kind)) {
    case InstanceRequest::Query:
    case InstanceRequest::Raise:
        return record.text_length == 0;
    case InstanceRequest::OpenFile:
        return true;
    case InstanceRequest::Command:
        return record.text_length == 0 && record.command <= 0xFFFF;
    }
    return false;
}

} // namespace

// Shared by the listener (on its owner thread) and its worker thread. The worker serves one
// connection and one request at a time, so one slot carries the request across.
struct InstanceListener::State {
    // The single request in flight; the worker waits until its result is set.
    struct Request {
        InstanceRequest kind {};
        std::uint32_t command { 0 };
        std::string text;
        std::optional<LResult> result; // set on the owner thread
    };

    WindowHandle target { 0 };
    WindowHandle window { 0 }; // the owner thread's message window that receives the hand-over
    int listen_fd { -1 };
    // Nothing reads the wake pipe, so one byte written to wake_write keeps wake_read readable.
    // That ends both the accept poll and every read_exact watching it.
    int wake_read { -1 };
    int wake_write { -1 };

    std::mutex mutex;
    std::condition_variable_any answered;
    std::optional<Request> request;

    std::jthread worker;

    ~State()
    {
        for (int fd : { listen_fd, wake_read, wake_write })
            if (fd >= 0)
                close(fd);
    }

    // Owner thread: the message window received the hand-over.
    void deliver()
    {
        Request request_copy;
        {
            std::lock_guard lock(mutex);
            // Skips a request the worker already dropped, or one already answered.
            if (!request || request->result)
                return;
            // Copied so that send_message runs without the lock held.
            request_copy = *request;
        }
        LResult result = 0;
        switch (request_copy.kind) {
        case InstanceRequest::Query:
            result = send_message(target, messages::InstanceQuery);
            break;
        case InstanceRequest::OpenFile:
            result
                = send_message(target, messages::InstanceOpenFile, reinterpret_cast<WParam>(request_copy.text.c_str()));
            break;
        case InstanceRequest::Command:
            result = send_message(target, messages::Command, request_copy.command);
            break;
        case InstanceRequest::Raise:
            result = send_message(target, messages::InstanceRaise);
            break;
        }
        {
            std::lock_guard lock(mutex);
            // The worker may have cleared the slot after a stop; the answer is then dropped.
            if (request)
                request->result = result;
        }
        answered.notify_all();
    }

    // Worker: hands the request to the owner thread and waits for its answer.
    std::optional<LResult> hand_over(Request incoming, std::stop_token stop)
    {
        std::unique_lock lock(mutex);
        request = std::move(incoming);
        lock.unlock();
        // A failed post means nobody will answer, so the slot is cleared and the client gets
        // answered = 0.
        if (!post_message(window, messages::InstanceChannelRequest)) {
            lock.lock();
            request.reset();
            return std::nullopt;
        }
        lock.lock();
        // Returns on an answer or on a stop request; after a stop the result can be empty.
        answered.wait(lock, stop, [&] { return request && request->result; });
        std::optional<LResult> result = request ? request->result : std::nullopt;
        request.reset();
        return result;
    }

    void serve(int connection, std::stop_token stop)
    {
        for (;;) {
            // Requests repeat on one connection until a timeout, a bad record, a failed write or
            // an unanswered request ends it.
            detail::InstanceRequestRecord record {};
            if (!detail::read_exact(connection, &record, sizeof(record), request_timeout, wake_read)
                || !valid_request(record))
                return;
            Request incoming { static_cast<InstanceRequest>(record.kind), record.command,
                std::string(record.text_length, '\0'), {} };
            if (!detail::read_exact(connection, incoming.text.data(), incoming.text.size(), request_timeout, wake_read))
                return;
            auto result = hand_over(std::move(incoming), stop);
            detail::InstanceReplyRecord const reply { detail::instance_magic, result ? 1u : 0u, result.value_or(0) };
            if (!detail::write_exact(connection, &reply, sizeof(reply), reply_timeout) || !result)
                return;
        }
    }

    void run(std::stop_token stop)
    {
        while (!stop.stop_requested()) {
            pollfd fds[2] = { { listen_fd, POLLIN, 0 }, { wake_read, POLLIN, 0 } };
            if (poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents != 0)
                return;
            // The listening socket is non-blocking, so a client that left before accept makes this
            // fail instead of blocking.
            int connection = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            serve(connection, stop);
            close(connection);
        }
    }
};

// The worker starts last, once every descriptor it polls exists. On an earlier failure, State's
// destructor closes whatever was opened.
std::expected<std::unique_ptr<InstanceListener>, std::string> InstanceListener::listen(
    std::string_view name, WindowHandle target)
{
    if (!is_window(target))
        return std::unexpected(std::string("the channel's target is not a window"));
    auto path = instance_socket_path(name);
    if (!path)
        return std::unexpected(path.error());
    auto state = std::make_shared<State>();
    state->target = target;
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0)
        return std::unexpected(std::string("cannot make the channel's wake-up pipe"));
    state->wake_read = wake[0];
    state->wake_write = wake[1];
    auto fd = detail::listen_socket(*path);
    if (!fd)
        return std::unexpected(fd.error());
    state->listen_fd = *fd;
    state->window = create_window({ .class_name = "VelmoraInstanceChannel",
        .caption = std::string(name),
        .handler = [raw = state.get()](WindowHandle, unsigned message, WParam, LParam) -> LResult {
            if (message == messages::InstanceChannelRequest)
                raw->deliver();
            return 0;
        } });
    if (!state->window) {
        unlink(path->c_str());
        return std::unexpected(std::string("cannot make the channel's window"));
    }
    state->worker = std::jthread([raw = state.get()](std::stop_token stop) { raw->run(stop); });

    std::unique_ptr<InstanceListener> listener(new InstanceListener);
    listener->m_state = std::move(state);
    listener->m_socket_path = std::move(*path);
    return listener;
}

InstanceListener::~InstanceListener()
{
    // The window goes first, so no hand-over can reach a listener that is going away; then the
    // worker is stopped, also while it waits for an answer or a request.
    destroy_window(m_state->window);
    m_state->worker.request_stop();
    char const byte = 1;
    // request_stop wakes only the condition-variable wait; the byte also breaks poll and the
    // reads.
    [[maybe_unused]] auto written = write(m_state->wake_write, &byte, 1);
    m_state->worker.join();
    unlink(m_socket_path.c_str());
}

} // namespace velmora::platform
