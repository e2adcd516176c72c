#pragma once
// The play list kept between runs: an M3U8 file in the user's data folder
// ($XDG_DATA_HOME/velmora/playlist.m3u8, ~/.local/share/velmora/playlist.m3u8 by default),
// written crash-safely, with the current entry as a comment line.

#include "modules/PlayList/model/play_list.h"
#include "modules/PlayList/model/play_list_file.h"

#include <expected>
#include <filesystem>
#include <string>

namespace velmora::playlist {

std::filesystem::path kept_list_path();

// The list as a play-list file holds it (titles as "artist - title"), and back.
std::vector<ListItem> items_of(PlayList const&);
std::vector<NewEntry> entries_of(std::vector<ListItem>&&);

// Fills an empty list from the kept file and makes its current entry current again. A missing
// file is an empty list; an unreadable or broken one is reported and left as it is on disk.
std::expected<void, std::string> load_kept_list(PlayList&, std::filesystem::path const& = kept_list_path());
std::expected<void, std::string> save_kept_list(PlayList const&, std::filesystem::path const& = kept_list_path());

} // namespace velmora::playlist
