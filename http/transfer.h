#pragma once
// One HTTP GET over libcurl, as every export of the library performs it.

#include "http/body_buffer.h"

#include <atomic>
#include <string>

namespace velmora::http {

enum class BodyHandling {
    Read, // read the whole body
    Discard, // send the request and stop at the first body byte (AsyncSendRequestEnd)
};

struct Transfer {
    BodyBuffer body; // started when the server answered; empty again when the transfer failed part-way
    bool answered { false };
    bool too_large { false }; // cut at the size that reads as absent
};

// Bodies of this size or more read as absent, so reading stops there.
inline constexpr std::size_t absent_body_size = 655'360;

// Performs the request; cancel (when given) aborts it once set. A body whose headers name
// "charset=utf-8" is converted to the active code page.
Transfer perform_get(std::string const& url, BodyHandling, std::atomic<bool> const* cancel = nullptr);

} // namespace velmora::http
