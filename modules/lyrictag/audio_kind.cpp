#include "modules/lyrictag/audio_kind.h"

#include "common/codepage.h"

#include <array>
#include <fstream>
#include <string_view>

namespace velmora::lyrictag {
namespace {

// The coding of an Ogg file's first stream: its first packet follows the 27-byte page header
// and the segment table. Nothing when the file holds no Ogg page.
enum class OggCoding {
    None,
    Vorbis,
    Opus,
    Other,
};

OggCoding ogg_coding(std::filesystem::path const& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return OggCoding::None;
    std::ifstream file(path, std::ios::binary);
    std::array<char, 27 + 255 + 8> page {};
    file.read(page.data(), page.size());
    auto const read = static_cast<std::size_t>(file.gcount());
    if (read < 27 || std::string_view(page.data(), 4) != "OggS")
        return OggCoding::None;
    std::size_t const packet = 27 + static_cast<unsigned char>(page[26]);
    if (read < packet + 8)
        return OggCoding::Other;
    std::string_view const start(page.data() + packet, 8);
    if (start == "OpusHead")
        return OggCoding::Opus;
    if (start.substr(0, 7) == "\x01vorbis")
        return OggCoding::Vorbis;
    return OggCoding::Other;
}

} // namespace

AudioKind audio_kind(std::filesystem::path const& path)
{
    std::string extension = common::to_lower(path.extension().string(), common::CodePage::Utf8);
    if (extension == ".mp3" || extension == ".mp2" || extension == ".mp1")
        return AudioKind::Mpeg;
    if (extension == ".ogg" || extension == ".oga" || extension == ".opus") {
        // A file that holds no Ogg yet keeps the kind its name gives, and is refused as such.
        switch (ogg_coding(path)) {
        case OggCoding::Opus:
            return AudioKind::Opus;
        case OggCoding::Vorbis:
            return AudioKind::Ogg;
        case OggCoding::Other:
            return AudioKind::Unknown;
        case OggCoding::None:
            break;
        }
        return extension == ".opus" ? AudioKind::Opus : AudioKind::Ogg;
    }
    if (extension == ".wav")
        return AudioKind::Wav;
    if (extension == ".aif" || extension == ".aiff" || extension == ".aifc")
        return AudioKind::Aiff;
    if (extension == ".wma" || extension == ".asf")
        return AudioKind::Asf;
    if (extension == ".flac")
        return AudioKind::Flac;
    if (extension == ".m4a" || extension == ".m4b" || extension == ".mp4")
        return AudioKind::Mp4;
    return AudioKind::Unknown;
}

} // namespace velmora::lyrictag
