#pragma once
// A fuzz target's check: a broken property aborts, which the driver reports with the input.

#include <cstdlib>

namespace velmora::fuzz {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace velmora::fuzz
