#include "modules/PlayList/model/list_text.h"

#include "common/codepage.h"

namespace velmora::playlist {

namespace {

// Text without a mark whose odd bytes are mostly NUL: UTF-16 little-endian (ASCII-heavy, as
// play lists are).
bool looks_like_utf16le(std::string_view bytes)
{
    // An odd byte count cannot be UTF-16, and fewer than four bytes give too little evidence to
    // judge.
    if (bytes.size() < 4 || bytes.size() % 2 != 0)
        return false;
    std::size_t odd_nuls = 0;
    std::size_t even_nuls = 0;
    // Counts NULs separately at even and odd offsets. For "A\0B\0", even_nuls is 0 and odd_nuls is
    // 2 of 2 pairs, so it is taken as UTF-16LE.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        even_nuls += bytes[at] == '\0';
        odd_nuls += bytes[at + 1] == '\0';
    }
    std::size_t const pairs = bytes.size() / 2;
    // A single NUL at an even offset rules the text out, even when half the odd bytes are NUL.
    return even_nuls == 0 && odd_nuls * 2 >= pairs;
}

// Gives -1 for anything that is not a hex digit, so the caller can tell a broken escape from a
// digit.
int hex_value(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

} // namespace

bool is_valid_utf8(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        auto const lead = static_cast<unsigned char>(bytes[at]);
        // ASCII bytes need no further check.
        if (lead < 0x80) {
            ++at;
            continue;
        }
        std::size_t const length = common::character_length(bytes, at, common::CodePage::Utf8);
        // Any non-ASCII lead byte that does not start a sequence of two or more bytes makes the
        // whole text invalid.
        if (length < 2)
            return false;
        at += length;
    }
    return true;
}

std::expected<std::string, std::string> decode_list_text(std::string_view bytes)
{
    // The mark checks come before the NUL check, because UTF-16 with a mark holds NULs and would
    // otherwise be refused as binary.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return common::to_utf8(bytes.substr(3), common::CodePage::Utf8);
    if (bytes.starts_with("\xFF\xFE"))
        return common::from_utf16_bytes(bytes.substr(2), std::endian::little, common::CodePage::Utf8);
    if (bytes.starts_with("\xFE\xFF"))
        return common::from_utf16_bytes(bytes.substr(2), std::endian::big, common::CodePage::Utf8);
    // Without a mark, NUL bytes are allowed only in text that looks like little-endian UTF-16.
    if (bytes.find('\0') != std::string_view::npos) {
        if (looks_like_utf16le(bytes))
            return common::from_utf16_bytes(bytes, std::endian::little, common::CodePage::Utf8);
        return std::unexpected("holds binary data, not play-list text");
    }
    if (is_valid_utf8(bytes))
        return std::string(bytes);
    // Bytes that are not valid UTF-8 and have no mark and no NULs are read as CP949.
    return common::to_utf8(bytes, common::CodePage::Cp949);
}

std::string percent_decoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        // An escape needs two more characters after the '%'. A trailing "%2" or a "%zz" is copied
        // through unchanged.
        if (text[at] == '%' && at + 2 < text.size()) {
            int const high = hex_value(text[at + 1]);
            int const low = hex_value(text[at + 2]);
            if (high >= 0 && low >= 0) {
                // For example, "%2F" gives high 2 and low 15, which is the byte 0x2F.
                decoded.push_back(static_cast<char>(high << 4 | low));
                at += 2;
                continue;
            }
        }
        decoded.push_back(text[at]);
    }
    return decoded;
}

std::string file_url(std::string_view path)
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (char byte : path) {
        auto const value = static_cast<unsigned char>(byte);
        // Only ASCII letters, digits and "/-._~" stay as they are. A space becomes "%20" and the
        // byte 0xEC becomes "%EC".
        bool const plain = (value >= 'a' && value <= 'z') || (value >= 'A' && value <= 'Z')
            || (value >= '0' && value <= '9') || std::string_view("/-._~").find(byte) != std::string_view::npos;
        if (plain) {
            url.push_back(byte);
        } else {
            url.push_back('%');
            // The high nibble comes first, in upper-case hex.
            url.push_back(digits[value >> 4]);
            url.push_back(digits[value & 0xF]);
        }
    }
    return url;
}

} // namespace velmora::playlist
