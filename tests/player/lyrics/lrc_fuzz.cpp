// Fuzz target for LRC: any bytes convert both ways without fault, and a conversion round
// settles: LRC made from our text comes back unchanged after another round.

#include "player/lyrics/lrc.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace velmora::lyrics;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    std::string once = lyric_text_to_lrc(lrc_to_lyric_text(text));
    std::string twice = lyric_text_to_lrc(lrc_to_lyric_text(once));
    if (once != twice)
        std::abort();
    lyric_text_to_lrc(text);
    return 0;
}
