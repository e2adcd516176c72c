#pragma once
// Which song comes now, before or after: the answers to the player's song query, with
// shuffle and repeat-all applied. Each answer becomes the list's current entry.
//
// Shuffle variants ("playshufflemode"):
//   0  rounds: every entry plays once, in random order, before any plays again (the default;
//      other values behave as 0);
//   1  equal chance: each pick is any entry but the current one, all equally likely; a round
//      is as many picks as the list has entries.
// With repeat-all a finished round starts again (list order: from the top; shuffle: a new
// round); without it the query answers none at the end. Previous walks back through the songs
// shuffle played, and in list order goes one up (at the top it answers the first entry again,
// so the song restarts, unless repeat-all wraps to the bottom).
//
// Next and previous pass over entries the player would refuse (missing, unreadable, 1,024
// bytes or less), so a list full of them ends at once instead of one refusal at a time. When
// repeat-all would wrap a second time although nothing started since the last wrap (the
// player marks a song it started twice: when it chose it and when it plays), the list is
// taken as unplayable and the query answers none, so the player stops instead of cycling for
// ever.

#include "common/messages.h"
#include "modules/PlayList/model/play_list.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <unordered_set>
#include <vector>

namespace velmora::playlist {

enum class SongQuery {
    Current = 0,
    Previous = 1,
    Next = 2,
};

enum class ShuffleVariant {
    Rounds = 0,
    EqualChance = 1,
};

struct PlayModes {
    bool shuffle { false };
    ShuffleVariant variant { ShuffleVariant::Rounds };
    messages::RepeatMode repeat { messages::RepeatMode::Off }; // the player repeats one song itself

    bool repeat_all() const { return repeat == messages::RepeatMode::All; }
    static ShuffleVariant variant_of(int shuffle_mode);
};

class PlayOrder {
public:
    using Playable = std::function<bool(PlayListEntry const&)>;
    // A wrap is allowed again after this long even when the player never confirmed a start.
    static constexpr std::chrono::seconds wrap_grace { 10 };
    static constexpr std::size_t history_limit = 1000;

    // playable: the check next and previous apply (the file checks of is_playable by default).
    explicit PlayOrder(PlayList&, Playable = {}, std::optional<std::uint32_t> seed = std::nullopt);

    void set_modes(PlayModes);
    PlayModes const& modes() const { return m_modes; }

    // The entry to play, made current; none when there is none.
    std::optional<std::size_t> answer(SongQuery);
    // The player marks an entry as playing.
    void mark_playing(std::size_t index);
    // The user picked an entry to play: it becomes current and joins the shuffle history.
    void choose(std::size_t index);
    // The whole list was replaced or cleared: rounds and history start afresh.
    void reset();

private:
    std::optional<std::size_t> current();
    std::optional<std::size_t> next();
    std::optional<std::size_t> previous();
    std::optional<std::size_t> next_in_order();
    std::optional<std::size_t> next_shuffled();
    std::optional<std::size_t> from_history(int direction);
    std::optional<std::size_t> scan(std::size_t from, std::size_t to, int step) const; // inclusive range
    std::optional<std::size_t> pick(std::vector<std::size_t> const& candidates);
    bool playable(std::size_t index) const;
    bool may_wrap() const;
    void wrapped();
    void remember(std::size_t index);
    std::optional<std::size_t> become_current(std::optional<std::size_t>);

    PlayList& m_list;
    Playable m_playable;
    std::mt19937 m_random;
    PlayModes m_modes;

    std::vector<std::uint64_t> m_history; // entries shuffle played, oldest first
    std::size_t m_history_position { 0 }; // where the current entry stands in it
    std::unordered_set<std::uint64_t> m_round; // entries of the current round that have played
    std::size_t m_equal_picks { 0 };

    bool m_has_wrapped { false };
    bool m_started_since_wrap { false };
    std::chrono::milliseconds m_last_wrap { 0 };
    std::uint64_t m_last_marked { 0 };
    bool m_answered_since_mark { true };
};

} // namespace velmora::playlist
