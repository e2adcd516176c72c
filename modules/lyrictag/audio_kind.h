#pragma once
// The audio file kinds whose tags can hold lyrics, told by the file name's extension.

#include <filesystem>

namespace velmora::lyrictag {

enum class AudioKind {
    Unknown,
    Mpeg, // .mp3 .mp2 .mp1: ID3v2 tag at the front
    Ogg, // .ogg .oga: Vorbis comments
    Wav, // .wav: ID3v2 in an "ID3 " chunk
    Aiff, // .aif .aiff .aifc: ID3v2 in an "ID3 " chunk
    Asf, // .wma .asf: ASF attributes
};

AudioKind audio_kind(std::filesystem::path const&);

} // namespace velmora::lyrictag
