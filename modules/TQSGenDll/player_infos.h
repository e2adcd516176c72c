#pragma once
// The player-information table of the lyric-tag library, read from "PlayerInfos.ini":
//
//   [PlayerInfos]
//   Count=2
//   Player0=1,0        identifier, flags
//   Player1=7,1
//
// At most 50 entries; an entry that does not read as two numbers is left out.

#include "player/lyrics/lyric_tag_records.h"

#include <filesystem>
#include <optional>

namespace velmora::lyrictag {

std::optional<TQSPlayerInfoTable> read_player_infos(std::filesystem::path const&);

} // namespace velmora::lyrictag
