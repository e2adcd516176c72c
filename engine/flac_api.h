/*
 * Lists the libFLAC entry points the FLAC decoder uses and loads them together on first use. The
 * list is expanded once with VELMORA_API_FUNCTION into FlacApi's members and once with
 * VELMORA_API_RESOLVE inside the loader.
 */
#pragma once
// libFLAC, opened for the first FLAC file (engine/on_demand_library.h).

#include "engine/on_demand_library.h"

#include <FLAC/stream_decoder.h>

namespace velmora::engine {

// clang-format off
#define VELMORA_FLAC_FUNCTIONS(F)                      \
    F(FLAC__stream_decoder_new)                        \
    F(FLAC__stream_decoder_delete)                     \
    F(FLAC__stream_decoder_init_file)                  \
    F(FLAC__stream_decoder_init_ogg_file)              \
    F(FLAC__stream_decoder_finish)                     \
    F(FLAC__stream_decoder_flush)                      \
    F(FLAC__stream_decoder_get_state)                  \
    F(FLAC__stream_decoder_get_total_samples)          \
    F(FLAC__stream_decoder_process_single)             \
    F(FLAC__stream_decoder_process_until_end_of_metadata) \
    F(FLAC__stream_decoder_seek_absolute)
// clang-format on

struct FlacApi {
    VELMORA_FLAC_FUNCTIONS(VELMORA_API_FUNCTION)
};

// Null when libFLAC cannot be loaded.
inline FlacApi const* flac_api()
{
    // A function-local static: loading and resolving happen once, on the first call, and later
    // calls reuse the result.
    static auto const api = load_api<FlacApi>({ VELMORA_SONAME_FLAC },
        [](OnDemandLibrary const& library, FlacApi& api) { return true VELMORA_FLAC_FUNCTIONS(VELMORA_API_RESOLVE); });
    return api ? &*api : nullptr;
}

} // namespace velmora::engine
