#pragma once
// Artist, title and length of an audio file from its tags (TagLib), for the tools that look
// songs up or catalogue them without the player's tag reader. A file without tags falls
// back to its name, "Artist - Title.ext", or the whole name as the title.

#include <filesystem>
#include <string>

namespace velmora::service {

struct SongTags {
    std::string artist; // UTF-8
    std::string title;
    int length_seconds { 0 }; // 0 when the file cannot be decoded
};

SongTags read_song_tags(std::filesystem::path const&);
SongTags tags_from_file_name(std::filesystem::path const&);

} // namespace velmora::service
