#pragma once
// The hand-off of a lyric's line texts to the lyric windows and the media library panel: one
// entry per line that has text, and the artist and title captions, which the sender sets
// after building the list. It travels by pointer in a window message and its receiver owns
// it from then on (std::unique_ptr<LyricTextList>(reinterpret_cast<LyricTextList*>(lparam))).

#include <string>
#include <vector>

namespace velmora::lyrics {

struct LyricTextList {
    std::vector<std::string> lines;
    std::string artist;
    std::string title;
    // For each text, the document line it comes from: the line index the synchroniser
    // announces (3790) and the one a picked line is sought by.
    std::vector<int> document_lines;
};

} // namespace velmora::lyrics
