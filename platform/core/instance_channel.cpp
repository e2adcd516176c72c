/*
 * Implements the second instance's end of the channel. It turns the name into a socket path in the
 * runtime directory and connects, retrying until a deadline. Each request is sent as a fixed
 * header record followed by the text bytes, then the code waits for a fixed reply record. The
 * public requests check only their own limits before handing off to request(), which turns any
 * write, read, magic or delivery failure into an error message.
 */
#include "platform/core/instance_channel.h"

#include "platform/core/instance_wire.h"
#include "platform/core/object_name.h"

#include <thread>
#include <unistd.h>
#include <utility>

namespace velmora::platform {

std::expected<std::string, std::string> instance_socket_path(std::string_view name)
{
    // Either lookup's error message is passed through unchanged.
    auto file_name = detail::object_file_name(name);
    if (!file_name)
        return std::unexpected(file_name.error());
    auto directory = detail::runtime_directory();
    if (!directory)
        return std::unexpected(directory.error());
    return (*directory / (*file_name + ".socket")).string();
}

std::expected<InstanceChannel, std::string> InstanceChannel::connect(
    std::string_view name, std::chrono::milliseconds patience)
{
    auto path = instance_socket_path(name);
    if (!path)
        return std::unexpected(path.error());
    // A patience of zero still makes one attempt, because the deadline is checked only after a
    // connect fails.
    auto const deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        auto fd = detail::connect_socket(*path);
        if (fd)
            return InstanceChannel(*fd);
        if (std::chrono::steady_clock::now() >= deadline)
            return std::unexpected(fd.error());
        // Waits 20 ms between attempts; when time runs out, the last attempt's error is the one
        // answered.
        std::this_thread::sleep_for(std::chrono::milliseconds { 20 });
    }
}

std::expected<LResult, std::string> InstanceChannel::query()
{
    return request(InstanceRequest::Query, 0, {});
}

std::expected<LResult, std::string> InstanceChannel::open_file(std::string_view path)
{
    // A path of exactly 65,536 bytes passes; longer ones are refused here, before the listener
    // would end the connection unanswered.
    if (path.size() > instance_path_limit)
        return std::unexpected("path of " + std::to_string(path.size()) + " bytes, more than the channel carries");
    return request(InstanceRequest::OpenFile, 0, path);
}

std::expected<LResult, std::string> InstanceChannel::command(unsigned command)
{
    // 0xFFFF is the largest command accepted, so 65,536 is refused here.
    if (command > 0xFFFF)
        return std::unexpected("command " + std::to_string(command) + " beyond 16 bits");
    return request(InstanceRequest::Command, command, {});
}

std::expected<LResult, std::string> InstanceChannel::raise()
{
    return request(InstanceRequest::Raise, 0, {});
}

std::expected<LResult, std::string> InstanceChannel::request(
    InstanceRequest kind, std::uint32_t command, std::string_view text)
{
    if (!m_fd.is_open())
        return std::unexpected(std::string("the channel is closed"));
    // The header holds the magic, the kind, the command number (0 for the other kinds) and the
    // text length; the text itself follows as a separate write.
    detail::InstanceRequestRecord const record { detail::instance_magic, static_cast<std::uint32_t>(kind), command,
        static_cast<std::uint32_t>(text.size()) };
    // Both writes are bounded by the reply timeout, so a first instance that stops reading can't
    // block this call indefinitely.
    if (!detail::write_exact(m_fd.get(), &record, sizeof(record), m_reply_timeout)
        || !detail::write_exact(m_fd.get(), text.data(), text.size(), m_reply_timeout))
        return std::unexpected(std::string("the first instance does not take requests"));
    detail::InstanceReplyRecord reply {};
    // A short or timed-out read, or a reply without the magic, counts as no answer.
    if (!detail::read_exact(m_fd.get(), &reply, sizeof(reply), m_reply_timeout)
        || reply.magic != detail::instance_magic)
        return std::unexpected(std::string("the first instance did not answer"));
    // The first instance received the request but reports that it could not hand it to its window.
    if (!reply.answered)
        return std::unexpected(std::string("the first instance could not deliver the request"));
    return static_cast<LResult>(reply.result);
}

} // namespace velmora::platform
