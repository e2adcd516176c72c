#pragma once
// The main window's publication of the playing song: its shared song block and the change
// toggle it keeps, with the publications other parts of the player make through it.

#include "common/language.h"
#include "player/publication/shared_song_memory.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::publication {

struct ArtistAndTitle {
    std::string artist;
    std::string title;
    bool operator==(ArtistAndTitle const&) const = default;
};

// Artist and title for a song without lyrics. With an artist, both stay as given. Without
// one, a title "Artist - Song" is split at its first "-": the artist is the text before it
// without one trailing blank (at most 259 bytes), the title the text after it without one
// leading blank. With no "-", the artist is "Unknown" and the title the given one, or
// `untitled` when that is empty.
ArtistAndTitle split_artist_and_title(std::string_view artist, std::string_view title, std::string_view untitled);

class SongPublication {
public:
    // Creates (or opens) the block and writes -1 into the change toggle.
    bool create(std::string_view name = shared_song_block_name);

    SharedSongMemory& memory() { return m_memory; }
    SharedSongMemory const& memory() const { return m_memory; }

    // Tells readers something new is published: the toggle goes -1 -> 0, then 0 and 1 in
    // turn. Writes the toggle, then the line count. Answers the new toggle.
    std::int32_t flip_change_toggle(std::int32_t line_count);
    std::int32_t change_toggle() const { return m_change_toggle; }

    // No lyric for this song: kind 0, data cleared, artist and title (split as above; language
    // text 8 for a song without a title), and the message (language text 2 when none is given).
    void publish_no_lyric(
        std::string_view artist, std::string_view title, std::string_view message, common::LanguageTable const&);

private:
    SharedSongMemory m_memory;
    std::int32_t m_change_toggle { -1 };
};

} // namespace velmora::publication
