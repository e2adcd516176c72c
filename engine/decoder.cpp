/*
 * Copies only the first two samples of each interleaved source frame into consecutive left-right
 * pairs of the destination buffer.
 */
#include "engine/decoder.h"

namespace velmora::engine {

void fold_to_stereo(float const* source, int channels, std::size_t frames, float* destination)
{
    for (std::size_t frame = 0; frame < frames; ++frame) {
        destination[2 * frame] = source[frame * channels];
        destination[2 * frame + 1] = source[frame * channels + 1];
    }
}

} // namespace velmora::engine
