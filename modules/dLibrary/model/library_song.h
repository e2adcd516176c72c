#pragma once
// A song of the media library as the database keeps it. Texts are UTF-8 (whatever the active
// code page), paths are the file system's bytes.

#include <cstdint>
#include <string>

namespace velmora::library {

struct LibrarySong {
    std::int64_t id { 0 };
    std::string path;
    std::string title; // the file name without its extension when the tag has none
    std::string artist;
    std::string album;
    int track { 0 };
    int length_seconds { 0 };
    bool lyrics { false }; // the file carries lyrics of its own
    std::int64_t modified { 0 }; // the file's modification time, nanoseconds
    std::int64_t size { 0 };

    friend bool operator==(LibrarySong const&, LibrarySong const&) = default;
};

// The order of a song list.
enum class SortKey {
    Title,
    Artist,
    Album, // album, then track
    Length,
    Lyrics,
    Path,
};

} // namespace velmora::library
