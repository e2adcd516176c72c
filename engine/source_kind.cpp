#include "engine/source_kind.h"

#include "common/codepage.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace velmora::engine {

SourceKind kind_from_path(std::string_view path)
{
    auto dot = common::find_last_character(path, '.');
    if (dot == std::string_view::npos)
        return SourceKind::None;
    auto extension = path.substr(dot);
    static constexpr std::array<std::string_view, 6> file_streams { ".wav", ".aif", ".mp3", ".mp2", ".mp1", ".ogg" };
    for (auto candidate : file_streams) {
        if (common::equals_ignoring_case(extension, candidate))
            return SourceKind::FileStream;
    }
    if (common::equals_ignoring_case(extension, ".wma"))
        return SourceKind::WindowsMediaFile;
    if (common::equals_ignoring_case(extension, ".cda"))
        return SourceKind::CdTrack;
    return SourceKind::None;
}

SourceKind kind_from_url_text(std::string_view url)
{
    auto lowered = common::to_lower(url);
    std::string_view text = lowered;
    if (text.starts_with("http://") || text.starts_with("https://"))
        return SourceKind::HttpStream;
    if (text.starts_with("mms://") || text.starts_with("mmst://") || text.starts_with("rtsp://"))
        return SourceKind::WindowsMediaStream;
    return SourceKind::None;
}

SourceKind kind_from_url(char* url)
{
    if (url == nullptr)
        return SourceKind::None;
    auto length = std::strlen(url);
    auto lowered = common::to_lower(std::string_view(url, length));
    // ASCII case changes keep the byte count, so the text fits where it was.
    std::copy_n(lowered.data(), std::min(length, lowered.size()), url);
    return kind_from_url_text(lowered);
}

} // namespace velmora::engine
