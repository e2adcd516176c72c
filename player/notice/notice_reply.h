#pragma once
// The event notice the portal announces: its reply to the notice query is the event's
// identifier, the marker "$@#" and the address of the notice page. The address comes from the
// network: only web pages (http and https) are ever shown or opened.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::notice {

inline constexpr std::string_view notice_marker = "$@#";
// The identifier is kept in 15 bytes ("evpopno"): at most 14 characters' bytes.
inline constexpr std::size_t event_identifier_capacity = 14;
// The HTTP library reports a body of this capacity or less as no reply.
inline constexpr std::size_t no_reply_capacity = 10;

struct EventNotice {
    std::string identifier; // cut to event_identifier_capacity bytes on a character boundary
    std::string address;
};

// The notice in a reply body; none when the body is no reply (capacity 10 or less) or holds
// no marker.
std::optional<EventNotice> parse_notice_reply(std::string_view body, std::size_t body_capacity);

// An absolute http or https address with a host, free of spaces and control characters:
// what the notice popup shows and a click may open in the browser. "file:", "javascript:",
// "data:" and every other scheme are refused.
bool is_web_address(std::string_view address);

// The identifier as "evpopno" keeps it.
std::string stored_identifier(std::string_view identifier);

} // namespace velmora::notice
