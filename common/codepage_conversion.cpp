// Code-page conversions through glibc's iconv. Converters are opened once per thread and
// direction; undecodable input becomes '?' instead of ending the conversion.

#include "common/codepage.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <map>
#include <utility>

namespace velmora::common {

namespace {

// Encoding adds Utf16, which only these conversions use, to the two code pages; it is always
// native byte order.
enum class Encoding {
    Utf8,
    Cp949,
    Utf16,
};

// Any value other than Cp949 converts as UTF-8.
Encoding encoding_of(CodePage code_page)
{
    return code_page == CodePage::Cp949 ? Encoding::Cp949 : Encoding::Utf8;
}

char const* iconv_name(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return "UTF-8";
    case Encoding::Cp949:
        return "CP949";
    case Encoding::Utf16:
        // Native order with no byte-order mark lets to_utf16 copy iconv's output straight into
        // char16_t units and lets from_utf16 hand its units to iconv as raw bytes.
        return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
    }
    // Reached only for a value outside the enumerators.
    return "UTF-8";
}

// Owns one iconv descriptor and closes it in the destructor; copying is deleted so no handle is
// closed twice. iconv_open reports failure as (iconv_t)-1, which is_open tests.
class Converter {
public:
    Converter(Encoding from, Encoding to)
        : m_handle(iconv_open(iconv_name(to), iconv_name(from)))
    { }
    Converter(Converter const&) = delete;
    Converter& operator=(Converter const&) = delete;
    ~Converter()
    {
        if (is_open())
            iconv_close(m_handle);
    }

    bool is_open() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return m_handle; }

private:
    iconv_t m_handle;
};

Converter& converter(Encoding from, Encoding to)
{
    // One map per thread, so a descriptor and its shift state are never used by two threads at
    // once. try_emplace builds the Converter in place because it cannot be copied. std::map nodes
    // do not move, so the returned reference stays valid. A converter that failed to open is
    // cached too, so later calls return empty output without retrying.
    thread_local std::map<std::pair<Encoding, Encoding>, Converter> converters;
    auto key = std::pair { from, to };
    auto found = converters.find(key);
    if (found == converters.end())
        found = converters.try_emplace(key, from, to).first;
    return found->second;
}

// CP949 trail bytes include ASCII letters (0x41-0x5A, 0x61-0x7A), which is why searches must keep
// to character boundaries.
bool is_cp949_trail(unsigned char byte)
{
    return (byte >= 0x41 && byte <= 0x5A) || (byte >= 0x61 && byte <= 0x7A) || (byte >= 0x81 && byte <= 0xFE);
}

// Bytes of input that make up one unit iconv could not convert at `at`.
std::size_t undecodable_unit(std::string_view input, std::size_t at, Encoding from)
{
    switch (from) {
    case Encoding::Utf8:
        // 1 for an invalid byte; a whole valid character when the target lacks it.
        return character_length(input, at, CodePage::Utf8);
    case Encoding::Cp949: {
        auto const lead = static_cast<unsigned char>(input[at]);
        // A lead byte skips its trail only when a valid trail follows: 0x81 then 0x20 skips 1
        // byte, and the space is then converted normally.
        bool const pair = lead >= 0x81 && lead <= 0xFE && at + 1 < input.size()
            && is_cp949_trail(static_cast<unsigned char>(input[at + 1]));
        return pair ? 2 : 1;
    }
    case Encoding::Utf16:
        // One UTF-16 unit, or the single byte left at the end.
        return std::min<std::size_t>(2, input.size() - at);
    }
    return 1;
}

// '?' in the target encoding: one byte, or two native-order bytes for UTF-16.
std::string replacement_in(Encoding to)
{
    if (to != Encoding::Utf16)
        return "?";
    char16_t const question = u'?';
    return std::string(reinterpret_cast<char const*>(&question), sizeof question);
}

// Converts input bytes in `from` to bytes in `to`.
std::string convert(std::string_view input, Encoding from, Encoding to)
{
    std::string output;
    Converter& active = converter(from, to);
    if (!active.is_open())
        return output;
    std::string const replacement = replacement_in(to);
    // Clears any state a previous call left in this per-thread converter.
    iconv(active.handle(), nullptr, nullptr, nullptr, nullptr);

    // A first guess that E2BIG corrects: 10 input bytes to UTF-8 or CP949 reserve 10 * 3 / 2 + 16
    // = 31 bytes.
    output.resize(input.size() * (to == Encoding::Utf16 ? 2 : 3) / 2 + 16);
    std::size_t written = 0;
    std::size_t at = 0;
    while (at < input.size()) {
        char* in = const_cast<char*>(input.data() + at);
        std::size_t in_left = input.size() - at;
        char* out = output.data() + written;
        std::size_t out_left = output.size() - written;
        // iconv advances in and out and counts down in_left and out_left, even on error. errno is
        // read at once, and at and written are recomputed from the counts, so both stay right
        // after success and after failure.
        std::size_t const result = iconv(active.handle(), &in, &in_left, &out, &out_left);
        int const error = errno;
        at = input.size() - in_left;
        written = output.size() - out_left;
        // Anything but -1 means every input byte was consumed.
        if (result != static_cast<std::size_t>(-1))
            break;
        if (error == E2BIG) {
            // Doubling keeps the bytes already written, and the loop resumes where iconv stopped.
            output.resize(output.size() * 2);
            continue;
        }
        // EILSEQ (invalid or unrepresentable) or EINVAL (cut at the end): one '?' per unit.
        if (output.size() - written < replacement.size())
            output.resize(output.size() * 2);
        // The size check above leaves room because the buffer holds at least 16 bytes and the
        // replacement at most 2.
        std::memcpy(output.data() + written, replacement.data(), replacement.size());
        written += replacement.size();
        at += undecodable_unit(input, at, from);
        // Clears the shift state left by the failed unit before the next call.
        iconv(active.handle(), nullptr, nullptr, nullptr, nullptr);
    }
    output.resize(written);
    return output;
}

// ASCII bytes are the same in UTF-8 and CP949, so callers pass such text through unconverted.
bool is_ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// UTF-8 to UTF-8 keeps valid characters and turns each invalid byte into '?'.
std::string sanitize_utf8(std::string_view text)
{
    // "A\xFFB" becomes "A?B": a length of 1 on a byte of 0x80 or above marks an invalid or cut
    // sequence.
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t const length = character_length(text, at, CodePage::Utf8);
        if (length == 1 && static_cast<unsigned char>(text[at]) >= 0x80)
            result += '?';
        else
            result.append(text.substr(at, length));
        at += length;
    }
    return result;
}

std::string between_code_pages(std::string_view text, CodePage from, CodePage to)
{
    if (is_ascii(text))
        return std::string(text);
    // iconv is not used for UTF-8 to UTF-8, so invalid bytes still become '?'.
    if (from == CodePage::Utf8 && to == CodePage::Utf8)
        return sanitize_utf8(text);
    return convert(text, encoding_of(from), encoding_of(to));
}

} // namespace

std::string to_utf8(std::string_view text, CodePage from)
{
    return between_code_pages(text, from, CodePage::Utf8);
}

std::string from_utf8(std::string_view utf8, CodePage to)
{
    return between_code_pages(utf8, CodePage::Utf8, to);
}

std::u16string to_utf16(std::string_view text, CodePage from)
{
    if (is_ascii(text))
        return std::u16string(text.begin(), text.end());
    std::string const bytes = convert(text, encoding_of(from), Encoding::Utf16);
    // The output has an even length because iconv writes whole units and the UTF-16 replacement is
    // two bytes.
    std::u16string result(bytes.size() / 2, u'\0');
    std::memcpy(result.data(), bytes.data(), result.size() * 2);
    return result;
}

std::string from_utf16(std::u16string_view utf16, CodePage to)
{
    // Units below 0x80 narrow to one byte each, the same in both code pages.
    if (std::all_of(utf16.begin(), utf16.end(), [](char16_t c) { return c < 0x80; }))
        return std::string(utf16.begin(), utf16.end());
    std::string_view bytes(reinterpret_cast<char const*>(utf16.data()), utf16.size() * 2);
    return convert(bytes, Encoding::Utf16, encoding_of(to));
}

std::string from_utf16_bytes(std::string_view bytes, std::endian order, CodePage to)
{
    // Integer division drops an odd last byte. In little-endian order, the bytes 0x3F 0x00 make
    // u'?'.
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t index = 0; index < units.size(); ++index) {
        auto const first = static_cast<unsigned char>(bytes[2 * index]);
        auto const second = static_cast<unsigned char>(bytes[2 * index + 1]);
        units[index] = static_cast<char16_t>(order == std::endian::big ? first << 8 | second : second << 8 | first);
    }
    return from_utf16(units, to);
}

} // namespace velmora::common
