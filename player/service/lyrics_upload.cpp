/*
 * Builds the upload address from an offer and reads the service's answer to it.
 */
#include "player/service/lyrics_upload.h"

#include <charconv>

namespace velmora::service {
namespace {

// Appends separator, name, "=" and the value, escaping each byte outside the unreserved set as "%"
// and two uppercase hex digits: a space becomes "%20" and the UTF-8 bytes C3 A9 become "%C3%A9".
void add_value(std::string& url, char separator, std::string_view name, std::string_view value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    url += separator;
    url += name;
    url += '=';
    for (unsigned char const byte : value) {
        bool const unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            url += static_cast<char>(byte);
        } else {
            url += '%';
            url += digits[byte >> 4];
            url += digits[byte & 0x0F];
        }
    }
}

} // namespace

std::string lyrics_upload_url(std::string_view host, LyricsOffer const& offer)
{
    std::string url = std::string(host) + std::string(paths::lyrics_upload);
    add_value(url, '?', "artist", offer.artist);
    add_value(url, '&', "title", offer.title);
    add_value(url, '&', "length", std::to_string(offer.length_seconds));
    // Without a signature the parameter is left out entirely.
    if (offer.signature)
        add_value(url, '&', "signature", *offer.signature);
    return url;
}

UploadOutcome UploadAnswer::outcome() const
{
    if (status == 201)
        return UploadOutcome::Accepted;
    if (status == 202)
        return UploadOutcome::Pending;
    return UploadOutcome::Refused;
}

// Reads the number after the first space, so "pending 57" gives 57; a refused status, no space or
// no leading digit after it gives 0.
std::int64_t UploadAnswer::id() const
{
    if (outcome() == UploadOutcome::Refused)
        return 0;
    auto const space = text.find(' ');
    if (space == std::string::npos)
        return 0;
    std::int64_t id = 0;
    std::from_chars(text.data() + space + 1, text.data() + text.size(), id);
    return id;
}

} // namespace velmora::service
