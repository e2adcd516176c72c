/*
 * Builds the info-strip text for a failed start. `start_failure_reason` maps two special engine
 * results first, then any result the engine codes can describe, and falls back to the raw number.
 * `start_failure_text` joins name and reason.
 */
#include "player/controller/start_failure.h"

#include "common/engine_codes.h"

namespace velmora::controller {

std::string start_failure_reason(int engine_result)
{
    using namespace engine_codes;
    if (engine_result == UnsupportedKind)
        return "no kind of song the player knows";
    if (engine_result == NoWindow)
        return "the playback engine is missing";
    if (EngineError error {}; error_from_code(engine_result, error))
        return std::string(describe(error));
    // An unknown result of -7 gives "engine error -7".
    return "engine error " + std::to_string(engine_result);
}

std::string start_failure_text(std::string_view name, std::string_view reason)
{
    return "Cannot play " + std::string(name) + ": " + std::string(reason);
}

} // namespace velmora::controller
