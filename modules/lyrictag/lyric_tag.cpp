/*
 * Opens an audio file's lyric tag by handing a CheckedStream to the opener for its container. It
 * also holds two helpers that the container classes share: one turns a stored text into a
 * LyricField, and one turns a save into an error message. An opener reports a refusal through the
 * error string it is given, and open() puts the path in front of it.
 */
#include "modules/lyrictag/lyric_tag.h"

#include "player/lyrics/lrc.h"

namespace velmora::lyrictag {

std::expected<std::unique_ptr<LyricTag>, std::string> LyricTag::open(
    std::filesystem::path const& path, AudioKind kind, bool writable)
{
    // This message stays when the kind is Unknown, or when an opener fails without setting a
    // message of its own.
    std::string error = "not an audio file whose tags can hold lyrics";
    auto stream = CheckedStream::open(path, writable);
    if (!stream)
        return std::unexpected(stream.error());
    std::unique_ptr<LyricTag> tag;
    switch (kind) {
    case AudioKind::Mpeg:
    case AudioKind::Wav:
    case AudioKind::Aiff:
        tag = open_id3_tag(std::move(*stream), kind, writable, error);
        break;
    case AudioKind::Ogg:
        tag = open_vorbis_tag(std::move(*stream), writable, error);
        break;
    case AudioKind::Asf:
        tag = open_asf_tag(std::move(*stream), writable, error);
        break;
    case AudioKind::Opus:
        tag = open_opus_tag(std::move(*stream), writable, error);
        break;
    case AudioKind::Flac:
        tag = open_flac_tag(std::move(*stream), writable, error);
        break;
    case AudioKind::Mp4:
        tag = open_mp4_tag(std::move(*stream), writable, error);
        break;
    case AudioKind::Unknown:
        break;
    }
    if (!tag)
        return std::unexpected(path.string() + ": " + error);
    return tag;
}

std::optional<LyricField> read_lyric_field(bool ours, std::string text, std::size_t handle)
{
    if (ours)
        return LyricField { LyricField::Role::Ours, std::move(text), false, handle };
    // An LRC field that holds any other text is no lyric. For LRC text, a single parse tells
    // whether any word tag appears, and that sets word_level.
    if (!lyrics::looks_like_lrc(text))
        return std::nullopt;
    bool const words = lyrics::parse_lrc(text).has_word_tags();
    return LyricField { LyricField::Role::Lrc, std::move(text), words, handle };
}

std::expected<void, std::string> save_outcome(bool saved, CheckedStream const& stream, char const* what)
{
    // A failed write on the stream is reported ahead of TagLib's own answer, because it carries
    // the write's own message.
    if (stream.failure())
        return std::unexpected(*stream.failure());
    if (!saved)
        return std::unexpected(std::string(what) + " could not be written");
    return {};
}

} // namespace velmora::lyrictag
