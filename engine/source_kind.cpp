/*
 * Maps a path's song format or a URL's scheme to the engine's source kind. Any format or scheme
 * without a case here maps to None. kind_from_url also rewrites the caller's buffer in lower case.
 */
#include "engine/source_kind.h"

#include "common/codepage.h"
#include "common/song_kind.h"

#include <algorithm>
#include <cstring>

namespace velmora::engine {

SourceKind kind_from_path(std::string_view path)
{
    switch (common::format_of(path)) {
    case common::SongFormat::Mp3:
    case common::SongFormat::Mp2:
    case common::SongFormat::Mp1:
    case common::SongFormat::Ogg:
    case common::SongFormat::Wav:
    case common::SongFormat::Aiff:
    case common::SongFormat::Flac:
    case common::SongFormat::Opus:
    case common::SongFormat::Mp4:
    case common::SongFormat::Aac:
        return SourceKind::FileStream;
    case common::SongFormat::Wma:
        return SourceKind::WindowsMediaFile;
    case common::SongFormat::CdTrack:
        return SourceKind::CdTrack;
    case common::SongFormat::Unknown:
        break;
    }
    return SourceKind::None;
}

SourceKind kind_from_url_text(std::string_view url)
{
    // Only a scheme at the very start of the text counts, and a null result means none was
    // recognised.
    auto const* scheme = common::scheme_at_start(url);
    if (scheme == nullptr)
        return SourceKind::None;
    switch (scheme->protocol) {
    case common::StreamProtocol::Http:
        return SourceKind::HttpStream;
    case common::StreamProtocol::WindowsMedia:
        return SourceKind::WindowsMediaStream;
    case common::StreamProtocol::None:
        break;
    }
    return SourceKind::None;
}

SourceKind kind_from_url(char* url)
{
    // A null pointer names no source.
    if (url == nullptr)
        return SourceKind::None;
    auto length = std::strlen(url);
    auto lowered = common::to_lower(std::string_view(url, length));
    // ASCII case changes keep the byte count, so the text fits where it was.
    std::memcpy(url, lowered.data(), std::min(length, lowered.size()));
    return kind_from_url_text(lowered);
}

} // namespace velmora::engine
