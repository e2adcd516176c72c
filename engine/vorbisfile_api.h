#pragma once
// libvorbisfile, opened for the first Ogg Vorbis file (engine/on_demand_library.h).

#include "engine/on_demand_library.h"

#include <vorbis/vorbisfile.h>

namespace velmora::engine {

// clang-format off
#define VELMORA_VORBISFILE_FUNCTIONS(F) \
    F(ov_fopen)                         \
    F(ov_clear)                         \
    F(ov_info)                          \
    F(ov_pcm_total)                     \
    F(ov_read_float)                    \
    F(ov_pcm_seek)
// clang-format on

struct VorbisfileApi {
    VELMORA_VORBISFILE_FUNCTIONS(VELMORA_API_FUNCTION)
};

// Null when libvorbisfile cannot be loaded.
inline VorbisfileApi const* vorbisfile_api()
{
    static auto const api = load_api<VorbisfileApi>(
        { VELMORA_SONAME_VORBISFILE }, [](OnDemandLibrary const& library, VorbisfileApi& api) {
            return true VELMORA_VORBISFILE_FUNCTIONS(VELMORA_API_RESOLVE);
        });
    return api ? &*api : nullptr;
}

} // namespace velmora::engine
