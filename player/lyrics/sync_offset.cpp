#include "player/lyrics/sync_offset.h"

#include "common/trace.h"

#include <algorithm>
#include <limits>

namespace velmora::lyrics {

void SyncOffset::change(std::int32_t by)
{
    // An offset of days is as good as any; it never wraps around.
    std::int64_t changed = std::int64_t { m_play_time_offset } + by;
    m_play_time_offset = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        changed, -std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()));
    common::trace("m_playTimeOffset...변경......\r\n");
}

void SyncOffset::plus()
{
    change(step_ms);
}

void SyncOffset::minus()
{
    change(-step_ms);
}

void SyncOffset::reset()
{
    m_play_time_offset = 0;
    common::trace("m_playTimeOffset...초기화....\r\n");
}

} // namespace velmora::lyrics
