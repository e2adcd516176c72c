#pragma once
// libsndfile, opened for the first WAV or AIFF file (engine/on_demand_library.h).

#include "engine/on_demand_library.h"

#include <sndfile.h>

namespace velmora::engine {

// clang-format off
#define VELMORA_SNDFILE_FUNCTIONS(F) \
    F(sf_open)                       \
    F(sf_close)                      \
    F(sf_error)                      \
    F(sf_readf_float)                \
    F(sf_readf_short)                \
    F(sf_seek)
// clang-format on

struct SndfileApi {
    VELMORA_SNDFILE_FUNCTIONS(VELMORA_API_FUNCTION)
};

// Null when libsndfile cannot be loaded.
inline SndfileApi const* sndfile_api()
{
    static auto const api
        = load_api<SndfileApi>({ VELMORA_SONAME_SNDFILE }, [](OnDemandLibrary const& library, SndfileApi& api) {
              return true VELMORA_SNDFILE_FUNCTIONS(VELMORA_API_RESOLVE);
          });
    return api ? &*api : nullptr;
}

} // namespace velmora::engine
