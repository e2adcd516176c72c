#pragma once
// alsa-lib, opened for the first channel that plays to the sound card
// (engine/on_demand_library.h). The null and capture sinks never load it.

#include "engine/on_demand_library.h"

#include <alsa/asoundlib.h>

namespace velmora::engine {

// clang-format off
#define VELMORA_ALSA_FUNCTIONS(F) \
    F(snd_lib_error_set_handler)  \
    F(snd_pcm_open)               \
    F(snd_pcm_close)              \
    F(snd_pcm_nonblock)           \
    F(snd_pcm_set_params)         \
    F(snd_pcm_get_params)         \
    F(snd_pcm_writei)             \
    F(snd_pcm_recover)            \
    F(snd_pcm_delay)              \
    F(snd_pcm_pause)              \
    F(snd_pcm_drop)               \
    F(snd_pcm_prepare)
// clang-format on

struct AlsaApi {
    VELMORA_ALSA_FUNCTIONS(VELMORA_API_FUNCTION)
};

// Null when alsa-lib cannot be loaded.
inline AlsaApi const* alsa_api()
{
    static auto const api = load_api<AlsaApi>({ VELMORA_SONAME_ASOUND },
        [](OnDemandLibrary const& library, AlsaApi& api) { return true VELMORA_ALSA_FUNCTIONS(VELMORA_API_RESOLVE); });
    return api ? &*api : nullptr;
}

} // namespace velmora::engine
