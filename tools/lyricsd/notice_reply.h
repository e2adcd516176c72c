#pragma once
// The reply to the event notice query: the event's identifier, "$@#" and the notice page's
// address. A page given as a path ("/notice.html") is a page of this service: its address is
// made from the host the request was sent to, so a service started on a port the system picks
// can name a page of its own --static folder.

#include <string>
#include <string_view>

namespace velmora::lyricsd {

// Empty when no notice is set (identifier or page empty).
std::string notice_reply(std::string_view identifier, std::string_view page, std::string_view request_host);

} // namespace velmora::lyricsd
