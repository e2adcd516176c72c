#include "signature/sha1.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace velmora::signature {
namespace {

inline std::uint32_t choose(std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    return d ^ (b & (c ^ d));
}
inline std::uint32_t parity(std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    return b ^ c ^ d;
}
inline std::uint32_t majority(std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    return (b & c) | (d & (b | c));
}

// The working variables and the message schedule of one block. The schedule lives in a
// 16-word ring (word t >= 16 replaces word t - 16), and every round is instantiated with its
// number, so that all indices are constants and the ring stays in registers.
struct Rounds {
    std::uint32_t v[5];
    std::uint32_t w[16];
    std::uint8_t const* block;

    template<int T> std::uint32_t word()
    {
        if constexpr (T < 16) {
            return w[T] = load32<std::endian::big>(block + std::size_t { 4 } * T);
        } else {
            return w[T & 15] = std::rotl(w[(T + 13) & 15] ^ w[(T + 8) & 15] ^ w[(T + 2) & 15] ^ w[T & 15], 1);
        }
    }

    // Round T with the five variables renamed instead of moved: after round T the roles
    // shift by one, so no copies happen between rounds.
    template<int T> void round()
    {
        std::uint32_t& a = v[(5 - T % 5) % 5];
        std::uint32_t& b = v[(6 - T % 5) % 5];
        std::uint32_t& c = v[(7 - T % 5) % 5];
        std::uint32_t& d = v[(8 - T % 5) % 5];
        std::uint32_t& e = v[(9 - T % 5) % 5];
        if constexpr (T < 20)
            e += std::rotl(a, 5) + choose(b, c, d) + 0x5A827999u + word<T>();
        else if constexpr (T < 40)
            e += std::rotl(a, 5) + parity(b, c, d) + 0x6ED9EBA1u + word<T>();
        else if constexpr (T < 60)
            e += std::rotl(a, 5) + majority(b, c, d) + 0x8F1BBCDCu + word<T>();
        else
            e += std::rotl(a, 5) + parity(b, c, d) + 0xCA62C1D6u + word<T>();
        b = std::rotl(b, 30);
    }

    template<int... T> void all(std::integer_sequence<int, T...>) { (round<T>(), ...); }
};

} // namespace

void Sha1::compress(std::uint8_t const* blocks, std::size_t count)
{
    Rounds rounds { { m_state[0], m_state[1], m_state[2], m_state[3], m_state[4] }, {}, blocks };
    for (; count > 0; --count, blocks += 64) {
        rounds.block = blocks;
        rounds.all(std::make_integer_sequence<int, 80>());
        for (int n = 0; n < 5; ++n)
            rounds.v[n] = m_state[n] += rounds.v[n];
    }
}

Sha1::Digest Sha1::finish()
{
    pad(true);
    Digest digest;
    for (std::size_t n = 0; n < 5; ++n)
        store32<std::endian::big>(digest.data() + 4 * n, m_state[n]);
    return digest;
}

} // namespace velmora::signature
