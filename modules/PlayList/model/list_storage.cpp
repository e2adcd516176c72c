/*
 * Keeps the play list between runs in playlist.m3u8 in the data directory and converts entries to
 * list items and back. On save, an entry with both an artist and a title is written as "artist -
 * title". On load, the kept entries are appended after any entries the list already holds.
 */
#include "modules/PlayList/model/list_storage.h"

#include "common/program_directory.h"

namespace velmora::playlist {

std::filesystem::path kept_list_path()
{
    return common::data_directory() / "playlist.m3u8";
}

std::vector<ListItem> items_of(PlayList const& list)
{
    std::vector<ListItem> items;
    items.reserve(list.size());
    for (auto const& entry : list.entries()) {
        std::string title = entry.title;
        if (!entry.artist.empty() && !title.empty())
            title = entry.artist + " - " + title;
        items.push_back({ entry.location, std::move(title), entry.length_seconds });
    }
    return items;
}

std::vector<NewEntry> entries_of(std::vector<ListItem>&& items)
{
    std::vector<NewEntry> entries;
    entries.reserve(items.size());
    for (auto& item : items)
        entries.push_back({ std::move(item.location), std::move(item.title), {}, item.length_seconds });
    return entries;
}

std::expected<void, std::string> load_kept_list(PlayList& list, std::filesystem::path const& path)
{
    std::error_code error;
    // A missing file counts as an empty kept list rather than an error, and so does a file whose
    // existence cannot be checked.
    if (!std::filesystem::exists(path, error))
        return {};
    auto contents = read_list(path);
    if (!contents)
        return std::unexpected(contents.error());
    auto const entries = entries_of(std::move(contents->items));
    std::size_t const first = list.size();
    list.append(entries);
    // The saved current index is shifted past the entries already present; with 3 present and a
    // saved index of 2, the current entry becomes 5. An index past the end is ignored.
    if (contents->current && first + *contents->current < list.size())
        list.set_current(first + *contents->current);
    return {};
}

std::expected<void, std::string> save_kept_list(PlayList const& list, std::filesystem::path const& path)
{
    return write_list(path, items_of(list), ListFormat::M3u8, list.current());
}

} // namespace velmora::playlist
