/*
 * Holds the play list's entries in order, together with a current entry, a playing entry and a
 * selection. Current and playing are kept by id, not by position. An id-to-index map is rebuilt
 * lazily when an id is looked up, and every edit goes through changed(). When the current entry is
 * removed, m_resume_index remembers where play should go on, and insert keeps that position
 * pointing at the same entry. apply_tags updates many entries in one pass and moves the revision
 * directly, leaving the id map in place.
 */
#include "modules/PlayList/model/play_list.h"

#include "modules/PlayList/model/song_location.h"

#include <algorithm>
#include <iterator>

namespace velmora::playlist {

std::string PlayListEntry::shown_title() const
{
    // An entry with no title is shown by the display name of its location.
    return title.empty() ? display_name_of(location) : title;
}

void PlayListEntry::apply(SongTags const& tags)
{
    // A file whose tags cannot be read keeps what the play-list file said of it.
    if (!tags.title.empty())
        title = tags.title;
    if (!tags.artist.empty())
        artist = tags.artist;
    // Album, genre and lyrics always take what was read, even when it is empty. Title, artist and
    // length keep the file's values unless new ones were found.
    album = tags.album;
    genre = tags.genre;
    if (tags.length_seconds > 0)
        length_seconds = tags.length_seconds;
    lyrics = tags.lyrics;
    tags_read = true;
    unreadable = !tags.readable;
}

PlayListEntry const* PlayList::find_id(std::uint64_t id) const
{
    auto const index = index_of(id);
    return index ? &m_entries[*index] : nullptr;
}

std::optional<std::size_t> PlayList::index_of(std::uint64_t id) const
{
    // Id 0 stands for no entry, so it is never looked up.
    if (id == 0)
        return std::nullopt;
    // The map is rebuilt only when it has been marked stale, so many lookups between edits cost
    // one rebuild.
    if (!m_index_valid) {
        m_index.clear();
        m_index.reserve(m_entries.size());
        for (std::size_t at = 0; at < m_entries.size(); ++at)
            m_index.emplace(m_entries[at].id, at);
        m_index_valid = true;
    }
    auto const found = m_index.find(id);
    if (found == m_index.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::size_t> PlayList::find(std::string_view location) const
{
    // The search is linear, and the first entry with that location is returned.
    auto const found = std::ranges::find(m_entries, location, &PlayListEntry::location);
    if (found == m_entries.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - m_entries.begin());
}

std::size_t PlayList::insert(std::span<NewEntry const> entries, std::size_t at)
{
    // For example, with max_entries 100000 and 99998 entries, room is 2, so 5 new entries give a
    // count of 2.
    std::size_t const room = max_entries - std::min(max_entries, m_entries.size());
    std::size_t const count = std::min(room, entries.size());
    if (count == 0)
        return 0;
    at = std::min(at, m_entries.size());
    // The entry a list without a current one goes on with keeps its place.
    bool const shifts_resume = !index_of(m_current) && m_resume_index >= at && m_resume_index < m_entries.size();
    std::vector<PlayListEntry> made;
    made.reserve(count);
    for (auto const& entry : entries.first(count)) {
        PlayListEntry made_entry;
        // Each new entry gets the next id.
        made_entry.id = m_next_id++;
        made_entry.location = entry.location;
        made_entry.title = entry.title;
        made_entry.artist = entry.artist;
        // A negative length is stored as 0.
        made_entry.length_seconds = std::max(0, entry.length_seconds);
        made.push_back(std::move(made_entry));
    }
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(made.begin()),
        std::make_move_iterator(made.end()));
    if (shifts_resume)
        m_resume_index += count;
    changed();
    return count;
}

void PlayList::clear()
{
    m_entries.clear();
    // m_next_id is not reset, so ids given after a clear do not repeat earlier ones.
    m_current = 0;
    m_playing = 0;
    m_resume_index = 0;
    changed();
}

void PlayList::forget_removed(std::size_t first_removed_index)
{
    // When the current entry is gone, play resumes at the index given, clamped to the shortened
    // list.
    if (m_current != 0 && !index_of(m_current)) {
        m_current = 0;
        m_resume_index = std::min(first_removed_index, m_entries.size());
    }
    // A removed playing entry leaves nothing marked as playing.
    if (m_playing != 0 && !index_of(m_playing))
        m_playing = 0;
}

std::size_t PlayList::remove_selected()
{
    auto const current_index = current();
    std::size_t first_removed = m_entries.size();
    std::size_t removed_before_current = 0;
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        if (!m_entries[index].selected)
            continue;
        first_removed = std::min(first_removed, index);
        // Counts the removed entries above the current one, which is where it or its follower now
        // sits. For example, current 5 with 1, 3 and 5 selected gives 2, so play resumes at 3, the
        // old 6.
        if (current_index && index < *current_index)
            ++removed_before_current;
    }
    std::size_t const count = std::erase_if(m_entries, [](auto const& entry) { return entry.selected; });
    if (count == 0)
        return 0;
    changed();
    // The current entry, when it went, is followed by what came after it.
    forget_removed(current_index ? *current_index - removed_before_current : first_removed);
    return count;
}

void PlayList::remove(std::size_t index)
{
    if (index >= m_entries.size())
        return;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    changed();
    forget_removed(index);
}

bool PlayList::move_selected_by(int delta)
{
    auto const chosen = selected();
    // Only the sign of delta counts: the selection moves one place either way.
    if (chosen.empty() || delta == 0)
        return false;
    if (delta < 0) {
        // A selection touching the top cannot move up, so nothing moves.
        if (chosen.front() == 0)
            return false;
        // Swapping upward in ascending order, and downward in descending order, moves the
        // selection as a block. Selected 2 and 3 moved up end at 1 and 2.
        for (std::size_t index : chosen)
            std::swap(m_entries[index - 1], m_entries[index]);
    } else {
        if (chosen.back() + 1 >= m_entries.size())
            return false;
        for (auto index = chosen.rbegin(); index != chosen.rend(); ++index)
            std::swap(m_entries[*index], m_entries[*index + 1]);
    }
    changed();
    return true;
}

bool PlayList::move_selected_to(std::size_t target)
{
    // target is a position in the list before the move.
    target = std::min(target, m_entries.size());
    std::vector<PlayListEntry> moving;
    std::vector<PlayListEntry> staying;
    std::size_t insert_at = 0;
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        if (m_entries[index].selected) {
            moving.push_back(std::move(m_entries[index]));
        } else {
            // insert_at counts the unselected entries before target. With 5 entries, 1 selected
            // and target 4, it is 3, giving the order 0, 2, 3, 1, 4.
            if (index < target)
                ++insert_at;
            staying.push_back(std::move(m_entries[index]));
        }
    }
    bool const moves = !moving.empty();
    staying.insert(staying.begin() + static_cast<std::ptrdiff_t>(insert_at), std::make_move_iterator(moving.begin()),
        std::make_move_iterator(moving.end()));
    // The list is rebuilt even when nothing was selected, but changed() is called only when
    // something moved.
    m_entries = std::move(staying);
    if (moves)
        changed();
    return moves;
}

void PlayList::set_current(std::size_t index)
{
    // An index past the end, or the entry that is already current, leaves the revision as it is.
    if (index >= m_entries.size() || m_entries[index].id == m_current)
        return;
    m_current = m_entries[index].id;
    changed();
}

void PlayList::set_playing(std::optional<std::size_t> index)
{
    // The playing mark does not move the revision.
    m_playing = index && *index < m_entries.size() ? m_entries[*index].id : 0;
}

void PlayList::select_only(std::size_t index)
{
    // An index past the end clears the whole selection.
    for (std::size_t at = 0; at < m_entries.size(); ++at)
        m_entries[at].selected = at == index;
}

void PlayList::toggle_selected(std::size_t index)
{
    if (index < m_entries.size())
        m_entries[index].selected = !m_entries[index].selected;
}

void PlayList::select_range(std::size_t from, std::size_t to)
{
    // The range is inclusive and works in either direction.
    if (from > to)
        std::swap(from, to);
    for (std::size_t at = 0; at < m_entries.size(); ++at)
        m_entries[at].selected = at >= from && at <= to;
}

void PlayList::select_all()
{
    for (auto& entry : m_entries)
        entry.selected = true;
}

void PlayList::clear_selection()
{
    for (auto& entry : m_entries)
        entry.selected = false;
}

std::vector<std::size_t> PlayList::selected() const
{
    std::vector<std::size_t> indices;
    for (std::size_t at = 0; at < m_entries.size(); ++at)
        if (m_entries[at].selected)
            indices.push_back(at);
    return indices;
}

std::size_t PlayList::apply_tags(std::span<TagResult const> results)
{
    // One pass over the list for a whole batch: a list of 100,000 songs takes its tags in a
    // few hundred passes, not one per song.
    std::unordered_map<std::string_view, SongTags const*> by_location;
    for (auto const& result : results)
        by_location[result.location] = &result.tags;
    std::size_t applied = 0;
    // Every entry with a matching location takes the tags, duplicates included.
    for (auto& entry : m_entries) {
        auto const found = by_location.find(entry.location);
        if (found == by_location.end())
            continue;
        entry.apply(*found->second);
        ++applied;
    }
    if (applied > 0)
        ++m_revision; // the order is unchanged: the id index stays valid
    return applied;
}

void PlayList::set_lyrics(std::size_t index, LyricStatus status)
{
    // These marks change no revision, so they alone schedule no save.
    if (index < m_entries.size())
        m_entries[index].lyrics = status;
}

void PlayList::set_failed(std::size_t index, bool failed)
{
    if (index < m_entries.size())
        m_entries[index].failed = failed;
}

void PlayList::set_stream_title(std::size_t index, std::string_view title)
{
    if (index < m_entries.size())
        m_entries[index].stream_title = title;
}

} // namespace velmora::playlist
