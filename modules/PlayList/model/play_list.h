#pragma once
// The play list: its entries in order, which one is current (the song the player was last
// given or will be given), which one is marked as playing, and the user's selection. Entries
// keep an id for life, so the current and playing marks follow them through every edit.

#include "modules/PlayList/model/play_list_entry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora::playlist {

// A song to add: where it lies and what is known of it already (a play-list file's title and
// length, a record from the player).
struct NewEntry {
    std::string location;
    std::string title;
    std::string artist;
    int length_seconds { 0 };
};

class PlayList {
public:
    // A list never grows beyond this; what would go past it is left out.
    static constexpr std::size_t max_entries = 100'000;

    std::span<PlayListEntry const> entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    PlayListEntry const& operator[](std::size_t index) const { return m_entries[index]; }
    PlayListEntry const* find_id(std::uint64_t id) const;
    std::optional<std::size_t> index_of(std::uint64_t id) const;
    // The first entry at exactly this location.
    std::optional<std::size_t> find(std::string_view location) const;

    // Inserts before `at` (the end when past it). Returns how many were added.
    std::size_t insert(std::span<NewEntry const>, std::size_t at);
    std::size_t append(std::span<NewEntry const> entries) { return insert(entries, m_entries.size()); }
    void clear();
    // Removes the selected entries; returns how many.
    std::size_t remove_selected();
    void remove(std::size_t index);
    // Moves the selected block one place up (-1) or down (+1) as a whole; false at an edge.
    bool move_selected_by(int delta);
    // Takes the selected entries out and puts them, in order, before the entry at `target`
    // (counted before they were taken out; the end when past it).
    bool move_selected_to(std::size_t target);

    // The current entry; none when the list is empty, nothing was chosen yet, or it was removed.
    std::optional<std::size_t> current() const { return index_of(m_current); }
    std::uint64_t current_id() const { return m_current; }
    void set_current(std::size_t index);
    // Where a list without a current entry goes on: the place of the last current entry that
    // was removed (0 when none).
    std::size_t resume_index() const { return m_resume_index; }

    std::optional<std::size_t> playing() const { return index_of(m_playing); }
    void set_playing(std::optional<std::size_t> index);

    // Selection.
    void select_only(std::size_t index);
    void toggle_selected(std::size_t index);
    void select_range(std::size_t from, std::size_t to); // replaces the selection
    void select_all();
    void clear_selection();
    std::vector<std::size_t> selected() const;

    // Gives every entry at each location its tags; returns how many entries took them.
    struct TagResult {
        std::string location;
        SongTags tags;
    };
    std::size_t apply_tags(std::span<TagResult const>);
    void set_lyrics(std::size_t index, LyricStatus);
    void set_stream_title(std::size_t index, std::string_view title);
    void set_failed(std::size_t index, bool failed);

    // Counts every change that is kept between runs (entries, their order, their tags, the
    // current entry).
    std::uint64_t revision() const { return m_revision; }

private:
    void changed()
    {
        ++m_revision;
        m_index_valid = false;
    }
    void forget_removed(std::size_t first_removed_index);

    std::vector<PlayListEntry> m_entries;
    std::uint64_t m_next_id { 1 };
    std::uint64_t m_current { 0 };
    std::uint64_t m_playing { 0 };
    std::size_t m_resume_index { 0 };
    std::uint64_t m_revision { 0 };
    // id -> index, rebuilt on the first lookup after an edit.
    mutable std::unordered_map<std::uint64_t, std::size_t> m_index;
    mutable bool m_index_valid { false };
};

} // namespace velmora::playlist
