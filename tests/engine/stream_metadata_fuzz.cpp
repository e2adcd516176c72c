// Fuzz target for what the engine reads from untrusted bytes before any library does: the
// content sniffing of a file's first bytes (ID3v2 skip, MPEG frame headers) and the stream
// titles in a station's metadata.

#include "engine/content_type.h"
#include "engine/stream_titles.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace velmora::engine;
    auto bytes = std::as_bytes(std::span(data, size));
    auto content = sniff(bytes);
    if (content.container == Container::Mpeg && (content.mpeg_layer < 1 || content.mpeg_layer > 3))
        __builtin_trap();
    if (size >= 4)
        (void)parse_mpeg_header(std::span<std::byte const, 4>(bytes.data(), 4));
    std::string_view text(reinterpret_cast<char const*>(data), size);
    if (auto title = title_from_metadata(text); title && title->size() > size)
        __builtin_trap();
    return 0;
}
