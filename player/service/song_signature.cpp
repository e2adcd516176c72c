#include "player/service/song_signature.h"

#include "common/codepage.h"

#include <array>
#include <fstream>

namespace velmora::service {
namespace {

constexpr std::size_t id3_header_size = 10;

bool is_mp3(std::filesystem::path const& path)
{
    // The text after the last "." of the file name, so that ".mp3" alone counts too.
    std::string const name = path.filename().string();
    std::size_t const dot = name.rfind('.');
    return dot != std::string::npos && common::equals_ignoring_case(std::string_view(name).substr(dot + 1), "mp3");
}

} // namespace

std::uint64_t signature_block_start(std::filesystem::path const& path)
{
    std::error_code error;
    if (!is_mp3(path) || !std::filesystem::is_regular_file(path, error))
        return 0;
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, id3_header_size> header {};
    if (!file.read(reinterpret_cast<char*>(header.data()), header.size()))
        return 0;
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3')
        return 0;
    std::uint64_t const tag_size = std::uint64_t(header[6] & 0x7F) << 21 | std::uint64_t(header[7] & 0x7F) << 14
        | std::uint64_t(header[8] & 0x7F) << 7 | std::uint64_t(header[9] & 0x7F);
    std::uint64_t const file_size = std::filesystem::file_size(path, error);
    if (error || file_size < tag_size)
        return id3_header_size;
    return tag_size + id3_header_size;
}

std::expected<std::vector<std::uint8_t>, std::string> read_signature_block(std::filesystem::path const& path)
{
    std::error_code error;
    // A FIFO or a device could keep the reader waiting for ever.
    if (!std::filesystem::is_regular_file(path, error))
        return std::unexpected(path.string() + " is no regular file");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::unexpected("cannot open " + path.string());
    std::uint64_t const start = signature_block_start(path);
    if (!file.seekg(static_cast<std::streamoff>(start)))
        return std::unexpected("cannot seek to byte " + std::to_string(start) + " of " + path.string());
    std::vector<std::uint8_t> block(signature_block_size);
    file.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
    if (file.bad())
        return std::unexpected("cannot read " + path.string());
    block.resize(static_cast<std::size_t>(file.gcount()));
    return block;
}

std::optional<std::string> song_signature(
    std::filesystem::path const& path, std::function<GetTonesig3Function> const& get_tonesig3)
{
    if (!get_tonesig3)
        return std::nullopt;
    auto const block = read_signature_block(path);
    if (!block || block->empty())
        return std::nullopt;
    std::array<char, 1024> output {};
    if (get_tonesig3(block->data(), static_cast<int>(block->size()), signature::AlgorithmMd5, output.data(),
            static_cast<int>(output.size()))
        != 1)
        return std::nullopt;
    return std::string(output.data());
}

} // namespace velmora::service
