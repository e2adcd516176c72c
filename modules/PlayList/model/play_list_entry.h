#pragma once
// One entry of the play list: where the song lies and what its tags say.

#include <cstdint>
#include <string>

namespace velmora::playlist {

// Whether the song file carries lyrics of its own (a lyric tag or the binary lyric trailer).
enum class LyricStatus {
    Unknown, // not looked at yet, or a stream
    None,
    Present,
};

// What the tags of a file say; texts in the active code page, empty when the tag lacks them.
struct SongTags {
    std::string title;
    std::string artist;
    std::string album;
    std::string genre;
    int length_seconds { 0 }; // 0 when unknown
    int track { 0 }; // the track number; 0 when the tag has none
    LyricStatus lyrics { LyricStatus::Unknown };
    bool readable { false }; // the file could be opened as audio
};

struct PlayListEntry {
    std::uint64_t id { 0 }; // unique for the life of the list; survives edits
    std::string location; // file path or stream address
    std::string title; // from the tags; empty until they give one
    std::string artist;
    std::string album;
    std::string genre;
    int length_seconds { 0 };
    bool tags_read { false };
    bool unreadable { false }; // the tags were looked for and the file could not be opened
    LyricStatus lyrics { LyricStatus::Unknown };
    std::string stream_title; // what a playing stream announces (not kept between runs)
    bool failed { false }; // the player could not start it (not kept between runs)
    bool selected { false };

    // The title to show: the tag title, else the name from the location.
    std::string shown_title() const;
    void apply(SongTags const&);
};

} // namespace velmora::playlist
