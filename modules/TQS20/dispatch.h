#pragma once
// The dispatch table of the lyric display control: each id's arguments are checked and turned
// into a call on the LyricDisplay. Wrong counts or kinds answer TQSBadArguments and change
// nothing; unknown ids answer TQSUnknownId.

#include "modules/TQS20/lyric_display.h"

#include <cstdint>

namespace velmora::lyricdisplay {

// The largest lyric data taken (the shared block's data area).
inline constexpr std::int32_t max_lyric_data = 500'000;

std::int32_t dispatch(LyricDisplay&, std::int32_t dispatch_id, std::int32_t flags, TQSValue const* arguments,
    std::int32_t count, TQSValue* result);

} // namespace velmora::lyricdisplay
