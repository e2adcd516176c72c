/*
 * Reads artist, title and length through TagLib, starting from the values in the file name, so a
 * tag field that is absent or empty keeps the name's value.
 */
#include "player/service/song_tags.h"

#include "common/codepage.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

namespace velmora::service {

SongTags tags_from_file_name(std::filesystem::path const& path)
{
    std::string const stem = path.stem().string();
    // Splits at the first " - ", so "A - B - C.mp3" gives artist "A" and title "B - C"; without
    // one, the whole stem is the title.
    std::size_t const dash = stem.find(" - ");
    if (dash == std::string::npos)
        return { {}, stem };
    return { std::string(common::trim(stem.substr(0, dash))), std::string(common::trim(stem.substr(dash + 3))) };
}

SongTags read_song_tags(std::filesystem::path const& path)
{
    SongTags tags = tags_from_file_name(path);
    TagLib::FileRef file(path.c_str());
    if (file.isNull())
        return tags;
    if (TagLib::Tag const* tag = file.tag()) {
        if (std::string artist = tag->artist().to8Bit(true); !artist.empty())
            tags.artist = std::move(artist);
        if (std::string title = tag->title().to8Bit(true); !title.empty())
            tags.title = std::move(title);
    }
    if (TagLib::AudioProperties const* properties = file.audioProperties())
        tags.length_seconds = properties->lengthInSeconds();
    return tags;
}

} // namespace velmora::service
