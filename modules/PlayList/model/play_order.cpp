/*
 * Chooses which play-list entry is current, previous or next, either in list order or shuffled,
 * and wraps at the end under repeat-all. answer dispatches each query, and every choice is made
 * through PlayList::set_current, which keeps it stable by id across edits. In shuffle mode,
 * choices are also pushed onto an id history, and Previous and Next walk that history before
 * anything new is drawn. The Rounds variant keeps a set of ids already played in this round, while
 * EqualChance only counts its picks. A further wrap is allowed only once a song has started since
 * the last one or wrap_grace has passed.
 */
#include "modules/PlayList/model/play_order.h"

#include "modules/PlayList/model/song_location.h"
#include "platform/core/clock.h"

#include <algorithm>

namespace velmora::playlist {

// A shuffle mode of 1 gives EqualChance; every other value, 0 included, gives Rounds.
ShuffleVariant PlayModes::variant_of(int shuffle_mode)
{
    return shuffle_mode == 1 ? ShuffleVariant::EqualChance : ShuffleVariant::Rounds;
}

// Without a Playable, an entry counts as playable when is_playable accepts its location. A seed
// makes the shuffle repeatable; otherwise random_device supplies one.
PlayOrder::PlayOrder(PlayList& list, Playable playable, std::optional<std::uint32_t> seed)
    : m_list(list)
    , m_playable(
          playable ? std::move(playable) : [](PlayListEntry const& entry) { return is_playable(entry.location); })
    , m_random(seed ? *seed : std::random_device {}())
{ }

void PlayOrder::set_modes(PlayModes modes)
{
    // Only turning shuffle on or off, or changing its variant, restarts the history; a change of
    // repeat alone keeps it.
    bool const shuffle_changed = modes.shuffle != m_modes.shuffle || modes.variant != m_modes.variant;
    m_modes = modes;
    if (!shuffle_changed)
        return;
    // A new shuffle begins with the song that plays now.
    m_history.clear();
    m_history_position = 0;
    m_round.clear();
    m_equal_picks = 0;
    if (auto const now = m_list.current())
        remember(*now);
}

// Unlike set_modes, this also forgets the last wrap, so the next wrap is allowed at once.
void PlayOrder::reset()
{
    m_history.clear();
    m_history_position = 0;
    m_round.clear();
    m_equal_picks = 0;
    m_has_wrapped = false;
}

std::optional<std::size_t> PlayOrder::answer(SongQuery query)
{
    // Set even for an empty list, so a later mark of the same entry after this query is not taken
    // for a start.
    m_answered_since_mark = true;
    if (m_list.empty())
        return std::nullopt;
    switch (query) {
    case SongQuery::Current:
        return current();
    case SongQuery::Previous:
        return previous();
    case SongQuery::Next:
        return next();
    }
    return std::nullopt;
}

void PlayOrder::mark_playing(std::size_t index)
{
    if (index >= m_list.size())
        return;
    std::uint64_t const id = m_list[index].id;
    // Chosen and then started: the second mark of the same entry with no query between.
    if (id == m_last_marked && !m_answered_since_mark)
        m_started_since_wrap = true;
    m_last_marked = id;
    m_answered_since_mark = false;
}

void PlayOrder::choose(std::size_t index)
{
    if (index >= m_list.size())
        return;
    m_list.set_current(index);
    remember(index);
}

// With no current entry, order mode resumes at the resume index and wraps around once. For
// example, with 5 entries and resume 3, it scans 3..4 and then 0..2. Shuffle mode draws a fresh
// pick instead.
std::optional<std::size_t> PlayOrder::current()
{
    if (auto const now = m_list.current())
        return now;
    if (m_modes.shuffle)
        return next_shuffled();
    std::size_t const size = m_list.size();
    // The clamp keeps the scan inside the list: resume 7 in a 5-entry list scans 4, then 0..3.
    // size - 1 cannot underflow because answer refuses empty lists.
    std::size_t const resume = std::min(m_list.resume_index(), size - 1);
    auto found = scan(resume, size - 1, 1);
    if (!found && resume > 0)
        found = scan(0, resume - 1, 1);
    return become_current(found);
}

std::optional<std::size_t> PlayOrder::next()
{
    if (m_modes.shuffle) {
        // After Previous has stepped back, Next replays the history forward before drawing new
        // songs.
        if (auto const forward = from_history(1))
            return forward;
        return next_shuffled();
    }
    return next_in_order();
}

std::optional<std::size_t> PlayOrder::next_in_order()
{
    std::size_t const size = m_list.size();
    auto const now = m_list.current();
    // Without a current entry, the entry at the resume index is itself the first candidate.
    std::size_t const from = now ? *now + 1 : std::min(m_list.resume_index(), size);
    if (from < size)
        if (auto const found = scan(from, size - 1, 1))
            return become_current(found);
    // For example, with 4 entries and current 2, the forward scan covers only 3. If that fails,
    // the wrap scans 0..2, which puts the current entry last.
    if (!m_modes.repeat_all() || !may_wrap())
        return std::nullopt;
    // From the top up to the current entry itself: a list of one song plays it again.
    auto const found = scan(0, from == 0 ? size - 1 : from - 1, 1);
    if (found)
        wrapped();
    return become_current(found);
}

std::optional<std::size_t> PlayOrder::next_shuffled()
{
    std::size_t const size = m_list.size();
    auto const now = m_list.current();
    std::uint64_t const now_id = now ? m_list[*now].id : 0;
    std::vector<std::size_t> candidates;

    // Each pick is uniform over the playable entries other than the current one, so a song may
    // come back before others have played. Once the list's size in picks is reached, going on
    // counts as a wrap.
    if (m_modes.variant == ShuffleVariant::EqualChance) {
        if (m_equal_picks >= size) {
            if (!m_modes.repeat_all() || !may_wrap()) {
                m_equal_picks = 0;
                return std::nullopt;
            }
            wrapped();
            m_equal_picks = 0;
        }
        for (std::size_t index = 0; index < size; ++index)
            if (m_list[index].id != now_id && playable(index))
                candidates.push_back(index);
        if (candidates.empty() && now && playable(*now))
            candidates.push_back(*now); // a list of one plays that one
        ++m_equal_picks;
        return pick(candidates);
    }

    // The current song joins the round, so no song is drawn twice before each playable one has had
    // its turn.
    if (now_id != 0)
        m_round.insert(now_id);
    auto collect = [&](bool skip_current) {
        candidates.clear();
        for (std::size_t index = 0; index < size; ++index) {
            std::uint64_t const id = m_list[index].id;
            if (!m_round.contains(id) && !(skip_current && id == now_id) && playable(index))
                candidates.push_back(index);
        }
    };
    collect(false);
    if (candidates.empty()) {
        if (!m_modes.repeat_all() || !may_wrap()) {
            m_round.clear(); // the next query after the end begins a new round
            return std::nullopt;
        }
        m_round.clear();
        collect(true); // the song that just ended does not open the new round
        if (candidates.empty() && now && playable(*now))
            candidates.push_back(*now);
        if (candidates.empty())
            return std::nullopt;
        wrapped();
    }
    return pick(candidates);
}

std::optional<std::size_t> PlayOrder::previous()
{
    if (m_modes.shuffle)
        if (auto const back = from_history(-1))
            return back;
    std::size_t const size = m_list.size();
    auto const now = m_list.current();
    // Without a current entry, the search starts just before the resume index.
    std::size_t const from = now ? *now : std::min(m_list.resume_index(), size);
    if (from > 0)
        if (auto const found = scan(from - 1, 0, -1))
            return become_current(found);
    // Only the user goes back, so wrapping back needs no guard against endless cycling.
    if (m_modes.repeat_all() && (from + 1 < size || !now))
        if (auto const found = scan(size - 1, now ? from + 1 : from, -1))
            return become_current(found);
    // At the top the current song starts again.
    if (now)
        return now;
    // Reached only with no current entry: the first playable entry from the top becomes current.
    return become_current(scan(0, size - 1, 1));
}

// Steps through the id history and makes the found entry current. Ids whose entry was removed are
// erased as they are met, and the position is corrected so the next step lands on the entry that
// moved into the gap.
std::optional<std::size_t> PlayOrder::from_history(int direction)
{
    while (!m_history.empty()) {
        if (direction < 0 && m_history_position == 0)
            return std::nullopt;
        if (direction > 0 && m_history_position + 1 >= m_history.size())
            return std::nullopt;
        m_history_position = direction < 0 ? m_history_position - 1 : m_history_position + 1;
        if (auto const index = m_list.index_of(m_history[m_history_position])) {
            m_list.set_current(*index);
            return index;
        }
        // The entry was removed since: forget it and look further.
        m_history.erase(m_history.begin() + static_cast<std::ptrdiff_t>(m_history_position));
        if (direction > 0)
            --m_history_position;
    }
    return std::nullopt;
}

// Inclusive on both ends, moving by step. Callers pass a to that lies in the step's direction, or
// the loop would run past it.
std::optional<std::size_t> PlayOrder::scan(std::size_t from, std::size_t to, int step) const
{
    std::size_t const size = m_list.size();
    if (size == 0 || from >= size || to >= size)
        return std::nullopt;
    for (std::size_t index = from;; index = step > 0 ? index + 1 : index - 1) {
        if (playable(index))
            return index;
        if (index == to)
            return std::nullopt;
    }
}

// Draws uniformly. The chosen id joins the current round and the history, and becomes the list's
// current entry.
std::optional<std::size_t> PlayOrder::pick(std::vector<std::size_t> const& candidates)
{
    if (candidates.empty())
        return std::nullopt;
    std::uniform_int_distribution<std::size_t> choose_one(0, candidates.size() - 1);
    std::size_t const chosen = candidates[choose_one(m_random)];
    m_round.insert(m_list[chosen].id);
    m_list.set_current(chosen);
    remember(chosen);
    return chosen;
}

bool PlayOrder::playable(std::size_t index) const
{
    return m_playable(m_list[index]);
}

// Wrapping again is allowed when there has been no wrap yet, when a song started since the last
// one, or when wrap_grace has passed. A list whose songs all fail to start therefore does not
// cycle without pause.
bool PlayOrder::may_wrap() const
{
    if (!m_has_wrapped || m_started_since_wrap)
        return true;
    return platform::clock().now() - m_last_wrap >= wrap_grace;
}

void PlayOrder::wrapped()
{
    m_has_wrapped = true;
    m_started_since_wrap = false;
    m_last_wrap = platform::clock().now();
}

// This only matters in shuffle. Repeating the entry at the position adds nothing; a new choice
// made from a point back in the history replaces what lay ahead. Past history_limit the oldest id
// is dropped.
void PlayOrder::remember(std::size_t index)
{
    if (!m_modes.shuffle)
        return;
    std::uint64_t const id = m_list[index].id;
    if (!m_history.empty() && m_history[m_history_position] == id)
        return;
    // Going on from a point back in the history drops what lay ahead of it.
    if (!m_history.empty())
        m_history.resize(m_history_position + 1);
    m_history.push_back(id);
    if (m_history.size() > history_limit)
        m_history.erase(m_history.begin());
    m_history_position = m_history.size() - 1;
}

std::optional<std::size_t> PlayOrder::become_current(std::optional<std::size_t> index)
{
    if (!index)
        return std::nullopt;
    m_list.set_current(*index);
    remember(*index);
    return index;
}

} // namespace velmora::playlist
