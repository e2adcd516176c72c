#include "player/publication/companion_probes.h"

#include "common/trace.h"
#include "platform/core/shared_memory.h"

namespace velmora::publication {

bool held_by_another_process(std::string_view mutex_name)
{
    auto probe = platform::NamedMutex::create(mutex_name);
    if (!probe) {
        common::trace(
            "probe of %.*s: %s\r\n", static_cast<int>(mutex_name.size()), mutex_name.data(), probe.error().c_str());
        return false;
    }
    return probe->existed_before(); // a mutex made here is let go of as the probe ends
}

bool skin_maker_running()
{
    return held_by_another_process(skin_maker_mutex);
}

bool companion_running()
{
    return held_by_another_process(companion_mutex);
}

} // namespace velmora::publication
