// lyricsd's reading of lyric files (TQS 2.0, TQS 1.0, LRC, either encoding) on arbitrary bytes.

#include "tools/lyricsd/lyric_files.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    (void)velmora::lyricsd::parse_lyric_text({ reinterpret_cast<char const*>(data), size });
    return 0;
}
