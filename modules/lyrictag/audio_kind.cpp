#include "modules/lyrictag/audio_kind.h"

#include "common/codepage.h"

namespace velmora::lyrictag {

AudioKind audio_kind(std::filesystem::path const& path)
{
    std::string extension = common::to_lower(path.extension().string(), common::CodePage::Utf8);
    if (extension == ".mp3" || extension == ".mp2" || extension == ".mp1")
        return AudioKind::Mpeg;
    if (extension == ".ogg" || extension == ".oga")
        return AudioKind::Ogg;
    if (extension == ".wav")
        return AudioKind::Wav;
    if (extension == ".aif" || extension == ".aiff" || extension == ".aifc")
        return AudioKind::Aiff;
    if (extension == ".wma" || extension == ".asf")
        return AudioKind::Asf;
    return AudioKind::Unknown;
}

} // namespace velmora::lyrictag
