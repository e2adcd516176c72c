// The back end's one export, looked up by the engine after it loads this module.

#include "engine/ffmpeg/ffmpeg_decoder.h"

extern "C" __attribute__((visibility("default"))) velmora::engine::Decoder* velmora_engine_backend_open(
    velmora::engine::BackendRequest const* request, int* error)
{
    using namespace velmora::engine;
    if (request == nullptr) {
        if (error != nullptr)
            *error = static_cast<int>(EngineError::InvalidAddress);
        return nullptr;
    }
    auto decoder = ffmpeg::FfmpegDecoder::open(*request);
    if (!decoder) {
        if (error != nullptr)
            *error = static_cast<int>(decoder.error());
        return nullptr;
    }
    return decoder->release();
}
