/*
 * Converts a play list entry into the fixed-size SongRecord that answers the player, and a record
 * the player hands over back into a new entry. Texts are cut to their char arrays on the way in
 * and read back with strnlen, so a field filled to its last byte without a terminator still stays
 * in bounds. AnsweredRecords keeps answered records in a ring of slots.
 */
#include "modules/PlayList/model/song_record.h"

#include "common/codepage.h"
#include "modules/PlayList/model/song_location.h"
#include "player/binding/song_kind.h"

#include <cstring>

namespace velmora::playlist {

namespace {

template<std::size_t Size> void put(char (&field)[Size], std::string_view text)
{
    common::copy_cut(field, Size, text);
}

template<std::size_t Size> std::string_view text_of(char const (&field)[Size])
{
    return std::string_view(field, strnlen(field, Size));
}

} // namespace

binding::SongRecord make_record(PlayListEntry const& entry, std::size_t index)
{
    binding::SongRecord record {};
    put(record.path, entry.location);
    std::string const name = display_name_of(entry.location);
    put(record.display_name, name);
    // With no tag title the display name stands in, which is why entry_from drops a title equal to
    // that name.
    put(record.title, entry.title.empty() ? name : entry.title);
    record.length_seconds = entry.length_seconds;
    record.kind = binding::song_kind_of(entry.location);
    put(record.artist, entry.artist);
    put(record.album, entry.album);
    put(record.genre, entry.genre);
    // The index is narrowed to the record's 32-bit field.
    record.play_list_index = static_cast<std::int32_t>(index);
    record.panel_flags
        = (entry.tags_read ? SongTagsRead : 0u) | (entry.lyrics == LyricStatus::Present ? SongHasLyrics : 0u);
    return record;
}

std::optional<NewEntry> entry_from(binding::SongRecord const& record)
{
    std::string_view const path = common::trim(text_of(record.path));
    if (path.empty())
        return std::nullopt;
    NewEntry entry;
    entry.location = std::string(path);
    std::string_view const title = text_of(record.title);
    // A title that only repeats the file name is no tag title.
    if (!title.empty() && title != text_of(record.display_name) && title != display_name_of(path))
        entry.title = std::string(title);
    entry.artist = std::string(text_of(record.artist));
    // A negative length from the player becomes 0.
    entry.length_seconds = std::max(0, record.length_seconds);
    return entry;
}

binding::SongRecord* AnsweredRecords::store(binding::SongRecord const& record)
{
    binding::SongRecord* slot = &m_slots[m_next];
    *slot = record;
    // The slots are reused in a ring: the 17th answer overwrites the first.
    m_next = (m_next + 1) % slot_count;
    return slot;
}

} // namespace velmora::playlist
