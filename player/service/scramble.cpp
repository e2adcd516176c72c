/*
 * Turns plain text into an ASCII string and back, so it survives transport as text. scramble
 * appends a 4-byte FNV-1a checksum to the plain bytes, XORs everything with a keystream seeded by
 * the kind's key, base64-encodes it and puts the kind's marker in front. descramble checks the
 * marker, decodes, applies the same keystream again (XOR undoes itself) and accepts the result
 * only when the checksum matches. The kind decides both the marker and the key, so a text
 * descrambled as the wrong kind fails at the marker.
 */
#include "player/service/scramble.h"

#include <array>
#include <cstdint>

namespace velmora::service {
namespace {

struct KindTraits {
    std::string_view marker;
    std::uint32_t key;
};

// Legacy, and any value outside the enum, falls through to the final return.
constexpr KindTraits traits(ScrambleKind kind)
{
    switch (kind) {
    case ScrambleKind::WordTimed:
        return { "[TQS_Premium_Service]", 0x7A3B9C1Du };
    case ScrambleKind::LineTimed:
        return { "[UniversalTQSWorld]", 0x51E4C6A7u };
    case ScrambleKind::Legacy:
        break;
    }
    return { "[Dozederadaz]", 0x2D4F8B63u };
}

// xorshift32; each step yields the top byte of the new state.
class Keystream {
public:
    // The same key always yields the same byte sequence, so scrambling and descrambling XOR with
    // identical bytes.
    explicit Keystream(std::uint32_t key)
        : m_state(key)
    { }
    std::uint8_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<std::uint8_t>(m_state >> 24);
    }

private:
    std::uint32_t m_state;
};

// Standard 32-bit FNV-1a, using its published offset basis and prime. An empty input returns the
// offset basis unchanged.
std::uint32_t fnv1a(std::string_view bytes)
{
    std::uint32_t hash = 0x811C9DC5u;
    for (unsigned char byte : bytes)
        hash = (hash ^ byte) * 0x01000193u;
    return hash;
}

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each alphabet character to its 6-bit value and every other byte to -1, so the decoder
// rejects foreign characters with a single lookup.
constexpr std::array<std::int8_t, 256> alphabet_values = [] {
    std::array<std::int8_t, 256> values {};
    values.fill(-1);
    for (int n = 0; n < 64; ++n)
        values[static_cast<unsigned char>(alphabet[n])] = static_cast<std::int8_t>(n);
    return values;
}();

// Each 3 bytes become 4 characters. For example, a 3-byte plain text plus its 4 checksum bytes
// makes 7 bytes, which encode as two full groups (8 characters) plus one 4-character padded group,
// 12 in all.
std::string base64_encode(std::string_view bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        std::uint32_t const group = static_cast<unsigned char>(bytes[at]) << 16
            | static_cast<unsigned char>(bytes[at + 1]) << 8 | static_cast<unsigned char>(bytes[at + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            text += alphabet[(group >> shift) & 63];
    }
    // One leftover byte gives 2 characters and "==". Two leftover bytes give 3 characters and "=".
    std::size_t const rest = bytes.size() - at;
    if (rest > 0) {
        std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
        if (rest == 2)
            group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += rest == 2 ? alphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

// Strict about the alphabet and the padding; white space anywhere is skipped.
std::optional<std::string> base64_decode(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int filled = 0;
    int padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        std::int8_t const value = alphabet_values[static_cast<unsigned char>(c)];
        // A data character after any '=' fails. Padding can therefore appear only at the end,
        // although whitespace may still follow it.
        if (value < 0 || padding > 0)
            return std::nullopt;
        group = group << 6 | static_cast<std::uint32_t>(value);
        if (++filled == 4) {
            bytes += static_cast<char>(group >> 16);
            bytes += static_cast<char>(group >> 8);
            bytes += static_cast<char>(group);
            group = 0;
            filled = 0;
        }
    }
    // Padding is optional, but when present it must complete the last group. A leftover of 2
    // characters takes "==" or nothing, and a leftover of 3 takes "=" or nothing. One leftover
    // character can never hold a whole byte.
    if (filled == 1 || padding > 2 || (padding > 0 && filled + padding != 4))
        return std::nullopt;
    // 2 characters hold 12 bits, and the top 8 are the byte. 3 characters hold 18 bits, which give
    // two bytes with 2 bits to spare.
    if (filled == 2)
        bytes += static_cast<char>(group >> 4);
    if (filled == 3) {
        bytes += static_cast<char>(group >> 10);
        bytes += static_cast<char>(group >> 2);
    }
    return bytes;
}

void apply_keystream(std::string& bytes, std::uint32_t key)
{
    Keystream keystream(key);
    for (char& byte : bytes)
        byte = static_cast<char>(static_cast<unsigned char>(byte) ^ keystream.next());
}

} // namespace

std::string_view scramble_marker(ScrambleKind kind)
{
    return traits(kind).marker;
}

std::string scramble(ScrambleKind kind, std::string_view plain)
{
    std::string payload(plain);
    std::uint32_t const checksum = fnv1a(plain);
    // The checksum covers only the plain bytes and is appended most significant byte first.
    for (int shift = 24; shift >= 0; shift -= 8)
        payload += static_cast<char>(checksum >> shift);
    apply_keystream(payload, traits(kind).key);
    return std::string(traits(kind).marker) + base64_encode(payload);
}

std::optional<std::string> descramble(ScrambleKind kind, std::string_view scrambled)
{
    auto const [marker, key] = traits(kind);
    if (!scrambled.starts_with(marker))
        return std::nullopt;
    auto payload = base64_decode(scrambled.substr(marker.size()));
    // Needs more than the 4 checksum bytes, so an empty plain text is refused.
    if (!payload || payload->size() <= 4)
        return std::nullopt;
    apply_keystream(*payload, key);
    std::string_view const plain = std::string_view(*payload).substr(0, payload->size() - 4);
    std::uint32_t stored = 0;
    // Rebuilds the checksum from the last 4 bytes, in the same order scramble wrote them.
    for (std::size_t n = plain.size(); n < payload->size(); ++n)
        stored = stored << 8 | static_cast<unsigned char>((*payload)[n]);
    if (stored != fnv1a(plain))
        return std::nullopt;
    // Drops the checksum in place and returns the same buffer.
    payload->resize(plain.size());
    return payload;
}

} // namespace velmora::service
