#pragma once
// Private to the system layer: what travels on the single-instance channel's socket, and
// reading and writing it with a deadline. Both ends are processes of the same program on the
// same machine, so records go in host byte order.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

namespace velmora::platform::detail {

inline constexpr std::uint32_t instance_magic = 0x564C4D49; // "VLMI"

struct InstanceRequestRecord {
    std::uint32_t magic;
    std::uint32_t kind; // InstanceRequest
    std::uint32_t command; // InstanceRequest::Command: the command number
    std::uint32_t text_length; // bytes of text following the record (OpenFile: the path)
};

struct InstanceReplyRecord {
    std::uint32_t magic;
    std::uint32_t answered; // 0: the first instance could not deliver the request
    std::int64_t result;
};

// Reads or writes exactly `size` bytes before the timeout. False on end of file, an error or
// the timeout, and (reading) as soon as stop_fd becomes readable.
bool read_exact(int fd, void* data, std::size_t size, std::chrono::milliseconds timeout, int stop_fd = -1);
bool write_exact(int fd, void const* data, std::size_t size, std::chrono::milliseconds timeout);

// A Unix stream socket bound to or connected to path. Errors say which and why.
std::expected<int, std::string> listen_socket(std::string const& path);
std::expected<int, std::string> connect_socket(std::string const& path);

} // namespace velmora::platform::detail
