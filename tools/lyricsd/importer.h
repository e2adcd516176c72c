#pragma once
// `lyricsd import`: indexes a folder tree into the catalogue.
//
// - An audio file with lyric files beside it (the same name with ".tqs", ".lrc" or ".txt")
//   gives one song per lyric file, with the artist, title and length of the audio file's
//   tags (else of its name, "Artist - Title.mp3") and the song signature computed from the
//   audio file exactly as the player computes it.
// - A lyric file without an audio file of its name is a song of its own: artist and title
//   from the lyric text ("Singer="/"Title=", "[ar:]"/"[ti:]") or the file name, length from
//   "[length:]" or the last timed line.
// Importing a file again replaces its entry.

#include "tools/lyricsd/catalogue.h"

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::lyricsd {

struct ImportReport {
    int word_timed { 0 };
    int line_timed { 0 };
    std::vector<std::string> problems; // one line per file that was skipped, saying why
};

ImportReport import_folder(Catalogue&, std::filesystem::path const& folder);

} // namespace velmora::lyricsd
