#pragma once
// libcdio with its CD-DA and paranoia libraries, opened for the first CD track
// (engine/on_demand_library.h).

#include "engine/on_demand_library.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

namespace velmora::engine {

// clang-format off
#define VELMORA_CDIO_FUNCTIONS(F)   \
    F(cdio_log_set_handler)         \
    F(cdio_open)                    \
    F(cdio_destroy)                 \
    F(cdio_cddap_identify_cdio)     \
    F(cdio_cddap_open)              \
    F(cdio_cddap_close)             \
    F(cdio_cddap_tracks)            \
    F(cdio_cddap_track_audiop)      \
    F(cdio_cddap_track_firstsector) \
    F(cdio_cddap_track_lastsector)  \
    F(cdio_paranoia_init)           \
    F(cdio_paranoia_free)           \
    F(cdio_paranoia_modeset)        \
    F(cdio_paranoia_seek)           \
    F(cdio_paranoia_read_limited)
// clang-format on

struct CdioApi {
    VELMORA_CDIO_FUNCTIONS(VELMORA_API_FUNCTION)
};

// Null when one of the three libraries cannot be loaded.
inline CdioApi const* cdio_api()
{
    static auto const api = load_api<CdioApi>(
        { VELMORA_SONAME_CDIO, VELMORA_SONAME_CDIO_CDDA, VELMORA_SONAME_CDIO_PARANOIA },
        [](OnDemandLibrary const& library, CdioApi& api) { return true VELMORA_CDIO_FUNCTIONS(VELMORA_API_RESOLVE); });
    return api ? &*api : nullptr;
}

} // namespace velmora::engine
