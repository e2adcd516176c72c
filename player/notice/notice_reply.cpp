/*
 * Parses a notice reply body into an event identifier and a page address, and checks that an
 * address is a plain http or https web address. The body is split at notice_marker: the text
 * before it becomes the identifier, cut by stored_identifier, and the text after it becomes the
 * address.
 */
#include "player/notice/notice_reply.h"

#include "common/codepage.h"

namespace velmora::notice {

std::string stored_identifier(std::string_view identifier)
{
    return std::string(identifier.substr(0, common::cut_length(identifier, event_identifier_capacity)));
}

std::optional<EventNotice> parse_notice_reply(std::string_view body, std::size_t body_capacity)
{
    // A capacity at or below no_reply_capacity means no reply body, so nothing is parsed.
    if (body_capacity <= no_reply_capacity)
        return std::nullopt;
    auto const at = common::find_text(body, notice_marker);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view address = body.substr(at + notice_marker.size());
    // A page that ends its reply with a line break does not make it part of the address.
    while (!address.empty() && (address.back() == '\r' || address.back() == '\n' || address.back() == ' '))
        address.remove_suffix(1);
    return EventNotice { stored_identifier(body.substr(0, at)), std::string(address) };
}

bool is_web_address(std::string_view address)
{
    std::size_t scheme_length = 0;
    if (common::equals_ignoring_case(address.substr(0, 7), "http://"))
        scheme_length = 7;
    else if (common::equals_ignoring_case(address.substr(0, 8), "https://"))
        scheme_length = 8;
    else
        return false;
    // Any control character, space, DEL or backslash anywhere refuses the address.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F || c == '\\')
            return false;
    std::string_view const rest = address.substr(scheme_length);
    std::string_view const host = rest.substr(0, rest.find_first_of("/?#"));
    // "user@host" hides where the page really comes from.
    return !host.empty() && host.find('@') == std::string_view::npos && host.front() != ':';
}

} // namespace velmora::notice
