#pragma once
// The audio file kinds whose tags can hold lyrics, told by the file name's extension and, for
// Ogg files, by the coding of their first stream: an ".ogg" holding Opus has Opus's tag.

#include <filesystem>

namespace velmora::lyrictag {

enum class AudioKind {
    Unknown,
    Mpeg, // .mp3 .mp2 .mp1: ID3v2 tag at the front
    Ogg, // .ogg .oga holding Vorbis: Vorbis comments
    Wav, // .wav: ID3v2 in an "ID3 " chunk
    Aiff, // .aif .aiff .aifc: ID3v2 in an "ID3 " chunk
    Asf, // .wma .asf: ASF attributes
    Flac, // .flac: Vorbis comments in a metadata block
    Opus, // .opus (or .ogg, .oga holding Opus): Vorbis comments in the OpusTags packet
    Mp4, // .m4a .m4b .mp4: atoms under moov/udta/meta/ilst
};

AudioKind audio_kind(std::filesystem::path const&);

} // namespace velmora::lyrictag
