/*
 * Reads the track number from a CD track shortcut after confirming the path is a regular file. The
 * first 24 bytes must carry the RIFF and CDDA/fmt markers, and the 16-bit little-endian value at
 * offset 22 is accepted only in 1..99.
 */
#include "engine/cd_track.h"
#include "engine/content_type.h"

#include <array>
#include <cstring>
#include <fstream>

namespace velmora::engine {

std::expected<int, EngineError> read_cd_track_file(std::filesystem::path const& path)
{
    if (auto checked = check_local_file(path); !checked)
        return std::unexpected(checked.error());
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::unexpected(EngineError::FileOpen);
    // "RIFF" size "CDDA" "fmt " chunk-size, then version (16 bits) and the track (16 bits).
    std::array<unsigned char, 24> header {};
    file.read(reinterpret_cast<char*>(header.data()), header.size());
    // A file shorter than the header counts as no shortcut, not as an open failure.
    if (file.gcount() != static_cast<std::streamsize>(header.size()))
        return std::unexpected(EngineError::NotCdTrackFile);
    if (std::memcmp(header.data(), "RIFF", 4) != 0 || std::memcmp(header.data() + 8, "CDDAfmt ", 8) != 0)
        return std::unexpected(EngineError::NotCdTrackFile);
    // Little-endian: bytes 0x05 then 0x00 give track 5.
    int track = header[22] | header[23] << 8;
    if (track < 1 || track > 99)
        return std::unexpected(EngineError::NotCdTrackFile);
    return track;
}

} // namespace velmora::engine
