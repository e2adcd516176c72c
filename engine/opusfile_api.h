#pragma once
// libopusfile, opened for the first Opus file (engine/on_demand_library.h).

#include "engine/on_demand_library.h"

#include <opusfile.h>

namespace velmora::engine {

// clang-format off
#define VELMORA_OPUSFILE_FUNCTIONS(F) \
    F(op_open_file)                   \
    F(op_free)                        \
    F(op_head)                        \
    F(op_channel_count)               \
    F(op_pcm_total)                   \
    F(op_read_float)                  \
    F(op_read_float_stereo)           \
    F(op_read)                        \
    F(op_read_stereo)                 \
    F(op_pcm_seek)
// clang-format on

struct OpusfileApi {
    VELMORA_OPUSFILE_FUNCTIONS(VELMORA_API_FUNCTION)
};

// Null when libopusfile cannot be loaded.
inline OpusfileApi const* opusfile_api()
{
    static auto const api
        = load_api<OpusfileApi>({ VELMORA_SONAME_OPUSFILE }, [](OnDemandLibrary const& library, OpusfileApi& api) {
              return true VELMORA_OPUSFILE_FUNCTIONS(VELMORA_API_RESOLVE);
          });
    return api ? &*api : nullptr;
}

} // namespace velmora::engine
