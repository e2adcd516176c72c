#pragma once
// A block name of this test process, so that a running player's block is never touched.

#include <string>
#include <unistd.h>

namespace velmora::publication::test {

inline std::string test_block_name(char const* what)
{
    return std::string("Tavio Marcatone test ") + what + " " + std::to_string(getpid());
}

} // namespace velmora::publication::test
