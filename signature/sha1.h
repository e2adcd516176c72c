#pragma once
// SHA-1 (FIPS 180-1), incremental.

#include "signature/block_hash.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora::signature {

class Sha1 : public BlockHash<Sha1> {
public:
    using Digest = std::array<std::uint8_t, 20>;

    // Pads, appends the bit length and returns the digest. The object is spent afterwards.
    Digest finish();

private:
    friend class BlockHash<Sha1>;
    void compress(std::uint8_t const* blocks, std::size_t count);

    std::array<std::uint32_t, 5> m_state { 0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u };
};

} // namespace velmora::signature
