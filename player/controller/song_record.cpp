/*
 * Turns a path or stream address into a song record, and decides whether a local file is worth
 * handing to the engine. `display_name` drops the folder and extension of a file, or takes the
 * last path segment or the host of a stream. `song_record_for` fills path, name, title and kind
 * from that name, with no play-list index. `is_playable_file` checks the size first, then opens
 * the file.
 */
#include "player/controller/song_record.h"

#include "common/song_kind.h"
#include "player/binding/song_kind.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace velmora::controller {

std::string display_name(std::string_view path)
{
    if (common::names_stream(path)) {
        auto rest = path.substr(path.find("://") + 3);
        auto const query = rest.find_first_of("?#");
        rest = rest.substr(0, query);
        auto const slash = common::find_last_character(rest, '/');
        // A slash counts only if something follows it. "host/" and "host" both fall through to the
        // host.
        if (slash != std::string_view::npos && slash + 1 < rest.size())
            return std::string(rest.substr(slash + 1));
        // The text before the first slash is the host; with no slash at all, the whole rest is
        // used.
        return std::string(rest.substr(0, common::find_character(rest, '/')));
    }
    auto const name = common::file_name_of(path);
    // Removes as many characters from the end of the file name as the extension has.
    return std::string(name.substr(0, name.size() - common::extension_of(name).size()));
}

SongRecord song_record_for(std::string_view path)
{
    SongRecord record {};
    set_field(record.path, path);
    auto const name = display_name(path);
    set_field(record.display_name, name);
    set_field(record.title, name);
    record.kind = binding::song_kind_of(path);
    // -1 marks a record that belongs to no play-list entry.
    record.play_list_index = -1;
    return record;
}

bool is_playable_file(std::string const& path)
{
    if (common::format_of(path) == common::SongFormat::CdTrack)
        return true;
    std::error_code error;
    auto const size = std::filesystem::file_size(path, error);
    // A failed size query (for example, a missing file) and a short file are both refused before
    // any open is tried.
    if (error || size < smallest_playable_file)
        return false;
    // Opening and closing at once only proves the file can be read.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

} // namespace velmora::controller
