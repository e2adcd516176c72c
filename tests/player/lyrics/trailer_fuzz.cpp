// Fuzz target for the binary lyric trailer: any file bytes read without fault or overread,
// and what is built from them is word-timed text or nothing.

#include "player/lyrics/binary_lyrics.h"
#include "player/lyrics/sync_document.h"

#include <cstdint>
#include <cstdlib>

using namespace velmora::lyrics;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto lyrics = read_binary_lyrics(memory_byte_source(std::span(reinterpret_cast<char const*>(data), size)));
    if (!lyrics)
        return 0;
    std::string text = build_word_timed_text(*lyrics);
    if (!text.empty() && !is_word_timed_text(text))
        std::abort();
    SyncDocument document;
    document.parse(text);
    return 0;
}
