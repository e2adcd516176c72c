#pragma once
// What MD5 and SHA-1 share: both eat 64-byte blocks and end with the same padding (0x80,
// zeros, the message length in bits in the last 8 bytes of a block). Derived supplies
// compress(blocks, count); whole blocks are compressed straight from the caller's data and
// only a partial block is copied.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace velmora::signature {

// A 32-bit word of the message in the digest's byte order (MD5 little-endian, SHA-1 big-endian).
template<std::endian Order> inline std::uint32_t load32(std::uint8_t const* bytes)
{
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, 4);
    if constexpr (std::endian::native != Order)
        word = std::byteswap(word);
    return word;
}

template<std::endian Order> inline void store32(std::uint8_t* bytes, std::uint32_t word)
{
    if constexpr (std::endian::native != Order)
        word = std::byteswap(word);
    std::memcpy(bytes, &word, 4);
}

template<typename Derived> class BlockHash {
public:
    void update(std::span<std::uint8_t const> data)
    {
        m_length += data.size();
        std::uint8_t const* bytes = data.data();
        std::size_t size = data.size();
        if (m_pending_size > 0) {
            std::size_t const taken = std::min(size, m_pending.size() - m_pending_size);
            std::memcpy(m_pending.data() + m_pending_size, bytes, taken);
            m_pending_size += taken;
            bytes += taken;
            size -= taken;
            if (m_pending_size < m_pending.size())
                return;
            derived().compress(m_pending.data(), 1);
            m_pending_size = 0;
        }
        derived().compress(bytes, size / 64);
        bytes += size - size % 64;
        size %= 64;
        if (size > 0)
            std::memcpy(m_pending.data(), bytes, size);
        m_pending_size = size;
    }

protected:
    // Feeds the padding and the length; byte_order_big tells which end of the 64-bit length
    // comes first (MD5 little-endian, SHA-1 big-endian).
    void pad(bool byte_order_big)
    {
        std::uint64_t const bit_length = m_length * 8;
        std::uint8_t padding[64 + 8] = { 0x80 };
        std::size_t const padding_size = (m_pending_size < 56 ? 56 : 120) - m_pending_size;
        for (int n = 0; n < 8; ++n) {
            int const shift = byte_order_big ? 56 - 8 * n : 8 * n;
            padding[padding_size + static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(bit_length >> shift);
        }
        update({ padding, padding_size + 8 });
    }

private:
    Derived& derived() { return static_cast<Derived&>(*this); }

    std::uint64_t m_length { 0 }; // bytes fed so far
    std::array<std::uint8_t, 64> m_pending {};
    std::size_t m_pending_size { 0 };
};

} // namespace velmora::signature
