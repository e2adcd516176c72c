#pragma once
// What lyricsd's front decides from a request's head alone, before a worker or the HTTP library
// sees it: whether its body may be read. Every endpoint today is a GET without a body; a route
// that takes one (an upload) is named with the largest body it takes, and every other body is
// refused before a byte of it is read.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::lyricsd {

struct BodyRoute {
    std::string method; // "POST"
    std::string path; // "/upload", as sent (before any %-decoding), without the query
    std::size_t max_bytes { 0 };
};

// The end of the head ("\r\n\r\n") in the bytes received so far: the size of the head with its
// blank line, or nothing while it is incomplete.
std::optional<std::size_t> head_size(std::string_view received);

// The status that refuses the request, or nothing to pass it on:
//   400 a request line or Content-Length that cannot be read, or two Content-Lengths
//   411 a chunked body for a route that takes one (its size must be known before reading)
//   413 a body larger than its route takes (for routes that take none: any body at all)
std::optional<int> refusal_status(std::string_view head, std::span<BodyRoute const> body_routes);

// "Payload Too Large" for 413, and so on: the reason phrase of the statuses the front sends.
std::string_view reason_phrase(int status);

} // namespace velmora::lyricsd
