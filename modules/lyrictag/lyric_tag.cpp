#include "modules/lyrictag/lyric_tag.h"

namespace velmora::lyrictag {

std::expected<std::unique_ptr<LyricTag>, std::string> LyricTag::open(
    std::filesystem::path const& path, AudioKind kind, bool writable)
{
    std::string error = "not an audio file whose tags can hold lyrics";
    std::unique_ptr<LyricTag> tag;
    switch (kind) {
    case AudioKind::Mpeg:
    case AudioKind::Wav:
    case AudioKind::Aiff:
        tag = open_id3_tag(path, kind, writable, error);
        break;
    case AudioKind::Ogg:
        tag = open_vorbis_tag(path, writable, error);
        break;
    case AudioKind::Asf:
        tag = open_asf_tag(path, writable, error);
        break;
    case AudioKind::Unknown:
        break;
    }
    if (!tag)
        return std::unexpected(path.string() + ": " + error);
    return tag;
}

} // namespace velmora::lyrictag
