#pragma once
// MD5 (RFC 1321), incremental.

#include "signature/block_hash.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora::signature {

class Md5 : public BlockHash<Md5> {
public:
    using Digest = std::array<std::uint8_t, 16>;

    // The seed offsets the four initial state words (0x67452301 + 11·seed, ...). Every digest
    // the library produces uses seed 0, which is plain MD5.
    explicit Md5(std::uint32_t seed = 0);

    // Pads, appends the bit length and returns the digest. The object is spent afterwards.
    Digest finish();

private:
    friend class BlockHash<Md5>;
    void compress(std::uint8_t const* blocks, std::size_t count);

    std::array<std::uint32_t, 4> m_state;
};

} // namespace velmora::signature
