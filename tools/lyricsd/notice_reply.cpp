#include "tools/lyricsd/notice_reply.h"

namespace velmora::lyricsd {

std::string notice_reply(std::string_view identifier, std::string_view page, std::string_view request_host)
{
    if (identifier.empty() || page.empty())
        return {};
    std::string address(page);
    if (page.starts_with('/') && !request_host.empty())
        address = "http://" + std::string(request_host) + address;
    return std::string(identifier) + "$@#" + address;
}

} // namespace velmora::lyricsd
