/*
 * Reads the first 512 KiB of a song's signed audio and turns them into the signature text.
 * signature_block_start and read_signature_block each open the file and ask signed_audio where the
 * signed bytes lie; song_signature passes the block from read_signature_block to the GetTonesig3
 * function it is given.
 */
#include "player/service/song_signature.h"

#include "player/service/signed_audio.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace velmora::service {
std::uint64_t signature_block_start(std::filesystem::path const& path)
{
    std::error_code error;
    // A path that is no regular file, or that cannot be opened or sized, gets 0, the same answer
    // as a file signed from its first byte.
    if (!std::filesystem::is_regular_file(path, error))
        return 0;
    std::ifstream file(path, std::ios::binary);
    std::uint64_t const size = std::filesystem::file_size(path, error);
    if (!file || error)
        return 0;
    return signed_audio(path, file, size).start;
}

std::expected<std::vector<std::uint8_t>, std::string> read_signature_block(std::filesystem::path const& path)
{
    std::error_code error;
    // A FIFO or a device could keep the reader waiting for ever.
    if (!std::filesystem::is_regular_file(path, error))
        return std::unexpected(path.string() + " is no regular file");
    std::ifstream file(path, std::ios::binary);
    std::uint64_t const size = std::filesystem::file_size(path, error);
    if (!file || error)
        return std::unexpected("cannot open " + path.string());
    auto const audio = signed_audio(path, file, size);
    // Opus blocks are page bodies gathered across pages, up to 512 KiB, with the page headers left
    // out.
    if (audio.ogg_pages) {
        std::string const bodies = ogg_page_bodies(file, audio.start, audio.end, signature_block_size);
        if (file.bad())
            return std::unexpected("cannot read " + path.string());
        return std::vector<std::uint8_t>(bodies.begin(), bodies.end());
    }
    // The format walkers' reads may have left eof or fail set, which would make this seek fail.
    file.clear();
    if (!file.seekg(static_cast<std::streamoff>(audio.start)))
        return std::unexpected("cannot seek to byte " + std::to_string(audio.start) + " of " + path.string());
    std::vector<std::uint8_t> block(
        static_cast<std::size_t>(std::min<std::uint64_t>(signature_block_size, audio.end - audio.start)));
    file.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
    if (file.bad())
        return std::unexpected("cannot read " + path.string());
    // A short read sets eof and fail but not bad, so audio shorter than 512 KiB gives a shorter
    // block, trimmed to the bytes that were read.
    block.resize(static_cast<std::size_t>(file.gcount()));
    return block;
}

std::optional<std::string> song_signature(
    std::filesystem::path const& path, std::function<GetTonesig3Function> const& get_tonesig3)
{
    if (!get_tonesig3)
        return std::nullopt;
    auto const block = read_signature_block(path);
    // An empty block, as from a file of zero bytes or an empty signed range, gives no signature,
    // and the library is not called.
    if (!block || block->empty())
        return std::nullopt;
    std::array<char, 1024> output {};
    // Any result other than 1 counts as a refusal. The output starts zero-filled, so the text ends
    // at the first NUL that the library leaves.
    if (get_tonesig3(block->data(), static_cast<int>(block->size()), signature::AlgorithmMd5, output.data(),
            static_cast<int>(output.size()))
        != 1)
        return std::nullopt;
    return std::string(output.data());
}

} // namespace velmora::service
