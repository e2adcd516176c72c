#pragma once
// FFTW (single precision), opened for the first spectrum read (engine/on_demand_library.h).

#include "engine/on_demand_library.h"

#include <fftw3.h>

namespace velmora::engine {

// clang-format off
#define VELMORA_FFTW_FUNCTIONS(F) \
    F(fftwf_alloc_real)           \
    F(fftwf_alloc_complex)        \
    F(fftwf_free)                 \
    F(fftwf_plan_dft_r2c_1d)      \
    F(fftwf_execute)              \
    F(fftwf_destroy_plan)         \
    F(fftwf_cleanup)
// clang-format on

struct FftwApi {
    VELMORA_FFTW_FUNCTIONS(VELMORA_API_FUNCTION)
};

// Null when FFTW cannot be loaded.
inline FftwApi const* fftw_api()
{
    static auto const api = load_api<FftwApi>({ VELMORA_SONAME_FFTW3F },
        [](OnDemandLibrary const& library, FftwApi& api) { return true VELMORA_FFTW_FUNCTIONS(VELMORA_API_RESOLVE); });
    return api ? &*api : nullptr;
}

} // namespace velmora::engine
