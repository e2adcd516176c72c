// Chooses the decoder a local file's content calls for.

#include "engine/backend.h"
#include "engine/file_decoders.h"

namespace velmora::engine {

// An error from sniff_file is passed on unchanged; the MPEG layer and the Ogg flag found by
// sniffing go to the matching decoder.
std::expected<std::unique_ptr<Decoder>, EngineError> open_file_decoder(
    std::filesystem::path const& path, FileDecoderOptions options)
{
    auto content = sniff_file(path);
    if (!content)
        return std::unexpected(content.error());
    switch (content->container) {
    case Container::Mpeg:
        return open_mpeg_decoder(path, content->mpeg_layer, options);
    case Container::Ogg:
        return open_vorbis_decoder(path);
    case Container::Wave:
    case Container::Aiff:
        return open_pcm_file_decoder(path);
    case Container::Flac:
        return open_flac_decoder(path, content->in_ogg);
    case Container::Opus:
        return open_opus_decoder(path);
    case Container::Asf:
    case Container::Mp4:
    case Container::Adts:
        // Only the location is set; every other field of the request keeps its default.
        return open_backend_decoder({ .location = path.string() });
    case Container::Unknown:
        break;
    }
    return std::unexpected(EngineError::FileFormat);
}

} // namespace velmora::engine
