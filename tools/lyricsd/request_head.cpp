/*
 * Reads an HTTP request head only as far as the front needs it. head_size finds where the head
 * ends in the bytes received so far. refusal_status reads the method and path from the request
 * line, then scans the header lines for Content-Length and Transfer-Encoding and checks them
 * against the routes that accept a body. reason_phrase supplies the text for each refusal status.
 */
#include "tools/lyricsd/request_head.h"

#include <algorithm>
#include <charconv>

namespace velmora::lyricsd {
namespace {

constexpr std::string_view line_break = "\r\n";

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
        // Lowercases ASCII letters only, so header names compare without regard to case or locale,
        // and every other byte must match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string_view trimmed(std::string_view text)
{
    auto const first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // Strips spaces and tabs from both ends; a value made only of blanks becomes empty, which the
    // Content-Length check then refuses.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::optional<std::size_t> head_size(std::string_view received)
{
    auto const end = received.find("\r\n\r\n");
    if (end == std::string_view::npos)
        return std::nullopt;
    // Includes the blank line in the size: for "GET / HTTP/1.1\r\n\r\n" the find returns 14, so
    // the head is 18 bytes.
    return end + 4;
}

std::optional<int> refusal_status(std::string_view head, std::span<BodyRoute const> body_routes)
{
    auto const first_break = head.find(line_break);
    std::string_view const request_line = head.substr(0, first_break);
    auto const method_end = request_line.find(' ');
    // A request line with no space, or one that starts with a space, has no method to match
    // against a route.
    if (method_end == std::string_view::npos || method_end == 0)
        return 400;
    std::string_view const method = request_line.substr(0, method_end);
    std::string_view target = request_line.substr(method_end + 1);
    target = target.substr(0, target.find(' '));
    std::string_view const path = target.substr(0, target.find('?'));

    std::optional<std::size_t> length;
    bool chunked = false;
    // Header lines begin after the request line's "\r\n"; a head with no line break has no header
    // lines.
    std::string_view rest = first_break == std::string_view::npos ? std::string_view {} : head.substr(first_break + 2);
    while (!rest.empty()) {
        auto const end = rest.find(line_break);
        std::string_view const line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view {} : rest.substr(end + 2);
        auto const colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view const name = line.substr(0, colon);
        std::string_view const value = trimmed(line.substr(colon + 1));
        if (equals_ignoring_case(name, "Transfer-Encoding")) {
            // Any Transfer-Encoding value is treated as chunked here.
            chunked = true;
        } else if (equals_ignoring_case(name, "Content-Length")) {
            std::size_t bytes = 0;
            auto const [stop, error] = std::from_chars(value.data(), value.data() + value.size(), bytes);
            // Returns 400 for an empty value, a non-numeric value, trailing characters such as "12
            // x", or a second Content-Length, even one that repeats the first.
            if (value.empty() || error != std::errc() || stop != value.data() + value.size() || length)
                return 400;
            length = bytes;
        }
    }
    // A request without Transfer-Encoding whose length is absent or 0 passes on without any route
    // lookup.
    if (!chunked && length.value_or(0) == 0)
        return std::nullopt; // no body
    auto const route = std::ranges::find_if(
        body_routes, [&](BodyRoute const& candidate) { return candidate.method == method && candidate.path == path; });
    // The route is looked up before the chunked check, so a chunked request to an unlisted route
    // gets 413, while one to a listed route gets 411.
    if (route == body_routes.end())
        return 413;
    if (chunked)
        return 411;
    // length is set and nonzero here, because the non-chunked case without a length returned
    // above. With max_bytes 1000, a length of 1000 passes and 1001 gets 413.
    return *length > route->max_bytes ? std::optional(413) : std::nullopt;
}

std::string_view reason_phrase(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        break;
    }
    return "Error";
}

} // namespace velmora::lyricsd
