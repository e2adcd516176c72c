/*
 * Drives PlayOrder, which answers Current, Next and Previous queries over a PlayList and moves the
 * list's current mark to the index it answers. The fixture holds the list, a set of refused
 * locations read by the playability predicate, and the order built over both. Each song's location
 * is its original index as text, so an entry can still be recognised after removals shift the
 * indices. Tests cover list order under the repeat modes, passing over refused files, resuming
 * after a removed current entry, both shuffle variants, walking back through shuffle history, and
 * the limit on repeat-all wraps when nothing starts.
 */
#include "modules/PlayList/model/play_order.h"
#include "platform/core/clock.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace velmora::playlist::test {
namespace {

// A list of songs "0" .. "n-1"; songs named in m_refused count as files the player refuses.
class PlayOrderTest : public ::testing::Test {
protected:
    // Appends to whatever the list already holds, so callers clear the list before refilling it.
    void fill(std::size_t count)
    {
        std::vector<NewEntry> entries;
        for (std::size_t index = 0; index < count; ++index)
            entries.push_back({ std::to_string(index) });
        m_list.append(entries);
    }
    std::optional<std::size_t> ask(SongQuery query) { return m_order.answer(query); }
    // Asks Next count times. An empty answer is recorded as 999, an index none of these lists
    // reach, so the vector keeps one slot per step and a missing answer fails the comparison.
    std::vector<std::size_t> nexts(std::size_t count)
    {
        std::vector<std::size_t> answers;
        for (std::size_t step = 0; step < count; ++step)
            answers.push_back(ask(SongQuery::Next).value_or(999));
        return answers;
    }
    // What the player does when it starts a song: marks it when it chose it and when it plays.
    void started(std::size_t index)
    {
        // The second mark is what lets repeat-all wrap again in the wrap test; one mark alone does
        // not.
        m_order.mark_playing(index);
        m_order.mark_playing(index);
    }

    PlayList m_list;
    std::set<std::string> m_refused;
    // Declared after m_list and m_refused because it is built from both. The predicate reads
    // m_refused at each call, so a test can refuse or allow songs between queries.
    PlayOrder m_order { m_list, [this](PlayListEntry const& entry) { return !m_refused.contains(entry.location); }, 7 };
};

TEST_F(PlayOrderTest, ListOrderWithAndWithoutRepeatAll)
{
    struct Case {
        char const* name;
        messages::RepeatMode repeat;
        std::optional<std::size_t> start;
        SongQuery query;
        std::optional<std::size_t> expected;
    };
    using enum messages::RepeatMode;
    // Without repeat, Previous at index 0 answers 0 again, restarting the song, while repeat-all
    // wraps to the last index, 3. Repeat-one never wraps on Next.
    Case const cases[] = {
        { "current of a fresh list is the first", Off, std::nullopt, SongQuery::Current, 0 },
        { "current stays", Off, 2, SongQuery::Current, 2 },
        { "next", Off, 1, SongQuery::Next, 2 },
        { "next at the end without repeat", Off, 3, SongQuery::Next, std::nullopt },
        { "next at the end with repeat-all", All, 3, SongQuery::Next, 0 },
        { "repeat-one does not wrap", One, 3, SongQuery::Next, std::nullopt },
        { "previous", Off, 2, SongQuery::Previous, 1 },
        { "previous at the top restarts the song", Off, 0, SongQuery::Previous, 0 },
        { "previous at the top with repeat-all", All, 0, SongQuery::Previous, 3 },
        { "next of a fresh list is the first", Off, std::nullopt, SongQuery::Next, 0 },
    };
    // Each case clears the list and resets the order first, so no history or current mark carries
    // over from the previous case.
    for (auto const& test : cases) {
        m_list.clear();
        m_order.reset();
        fill(4);
        m_order.set_modes({ .repeat = test.repeat });
        if (test.start)
            m_list.set_current(*test.start);
        EXPECT_EQ(ask(test.query), test.expected) << test.name;
        if (test.expected) {
            EXPECT_EQ(m_list.current(), test.expected) << test.name;
        }
    }
}

TEST_F(PlayOrderTest, RefusedFilesArePassedOverAndAListOfThemEndsAtOnce)
{
    fill(5);
    m_refused = { "1", "2", "4" };
    m_list.set_current(0);
    // From 0, Next skips the refused 1 and 2 and lands on 3. From 3 only the refused 4 remains, so
    // the list ends, and Previous from 3 skips back over 2 and 1 to 0.
    EXPECT_EQ(ask(SongQuery::Next), 3u);
    EXPECT_EQ(ask(SongQuery::Next), std::nullopt);
    EXPECT_EQ(ask(SongQuery::Previous), 0u);

    m_order.set_modes({ .repeat = messages::RepeatMode::All });
    m_refused = { "0", "1", "2", "3", "4" };
    // With every song refused, repeat-all still gives no answer instead of cycling.
    EXPECT_EQ(ask(SongQuery::Next), std::nullopt);
    EXPECT_EQ(ask(SongQuery::Current), 0u) << "the current entry is the user's choice, playable or not";
}

TEST_F(PlayOrderTest, RemovingTheCurrentEntryGoesOnWithTheOneAfterIt)
{
    fill(5);
    m_list.set_current(2);
    m_list.select_only(2);
    m_list.remove_selected();
    // Next answers 2, the index that now holds "3", the song that followed the removed one, rather
    // than going on to "4".
    EXPECT_EQ(ask(SongQuery::Next), 2u);
    EXPECT_EQ(m_list[2].location, "3");
}

TEST_F(PlayOrderTest, ShuffleRoundsPlayEveryEntryOnceThenEndOrBeginAgain)
{
    fill(6);
    m_order.set_modes({ .shuffle = true });
    auto const first = ask(SongQuery::Current);
    ASSERT_TRUE(first);
    // The first pick plus five Next answers, once sorted, must hold each of the six indices
    // exactly once.
    std::vector<std::size_t> round { *first };
    for (auto index : nexts(5))
        round.push_back(index);
    std::ranges::sort(round);
    EXPECT_EQ(round, (std::vector<std::size_t> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(ask(SongQuery::Next), std::nullopt) << "the round is over without repeat-all";

    m_order.set_modes({ .shuffle = true, .repeat = messages::RepeatMode::All });
    // With repeat-all on, the song that closed the round is started and must not be among the
    // first five picks of the new round; adding it back completes all six.
    std::size_t const last = *m_list.current();
    started(last);
    auto next_round = nexts(5);
    EXPECT_EQ(std::ranges::count(next_round, last), 0) << "the song that just ended does not open the next round";
    next_round.push_back(last);
    std::ranges::sort(next_round);
    EXPECT_EQ(next_round, (std::vector<std::size_t> { 0, 1, 2, 3, 4, 5 }));
    started(*m_list.current());
    EXPECT_TRUE(ask(SongQuery::Next)) << "repeat-all begins another round";
}

TEST_F(PlayOrderTest, EqualChanceNeverRepeatsTheCurrentSongAndEndsAfterAListLength)
{
    fill(3);
    // Equal chance answers each Next with a song other than the current one. Without repeat-all it
    // stops after three answers, one list length.
    m_order.set_modes({ .shuffle = true, .variant = ShuffleVariant::EqualChance });
    auto previous = ask(SongQuery::Current);
    ASSERT_TRUE(previous);
    for (int step = 0; step < 2; ++step) {
        auto const next = ask(SongQuery::Next);
        ASSERT_TRUE(next);
        EXPECT_NE(*next, *previous);
        previous = next;
    }
    EXPECT_EQ(ask(SongQuery::Next), std::nullopt);

    m_order.set_modes({ .shuffle = true, .variant = ShuffleVariant::EqualChance, .repeat = messages::RepeatMode::All });
    // With repeat-all it keeps going; each song is started before the next query, as the player
    // does.
    for (int step = 0; step < 20; ++step) {
        started(*m_list.current());
        auto const next = ask(SongQuery::Next);
        ASSERT_TRUE(next) << step;
        EXPECT_NE(*next, *previous);
        previous = next;
    }
    // variant_of maps 1 to EqualChance, and both 0 and 7 give Rounds.
    EXPECT_EQ(PlayModes::variant_of(1), ShuffleVariant::EqualChance);
    EXPECT_EQ(PlayModes::variant_of(0), ShuffleVariant::Rounds);
    EXPECT_EQ(PlayModes::variant_of(7), ShuffleVariant::Rounds);
}

TEST_F(PlayOrderTest, PreviousWalksBackThroughWhatShufflePlayedAndNextForwardAgain)
{
    fill(8);
    m_order.set_modes({ .shuffle = true });
    std::vector<std::size_t> played { *ask(SongQuery::Current) };
    for (auto index : nexts(3))
        played.push_back(index);
    // Previous retraces the played order (played[2], then played[1]). Next then replays played[2]
    // and played[3] before it draws anything new.
    EXPECT_EQ(ask(SongQuery::Previous), played[2]);
    EXPECT_EQ(ask(SongQuery::Previous), played[1]);
    EXPECT_EQ(ask(SongQuery::Next), played[2]);
    EXPECT_EQ(ask(SongQuery::Next), played[3]);
    auto const fresh = ask(SongQuery::Next);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(std::ranges::count(played, *fresh), 0) << "a new pick is one the round has not played";

    // A removed song is left out of the way back.
    m_list.select_only(played[2]);
    // The removal shifts indices, so the answer is checked by location, which equals the song's
    // original index. Going back from the fresh pick must give played[3].
    m_list.remove_selected();
    auto const back = ask(SongQuery::Previous);
    ASSERT_TRUE(back);
    EXPECT_EQ(m_list[*back].location, std::to_string(played[3]));
}

TEST_F(PlayOrderTest, RepeatAllStopsCyclingWhenNothingStartsButWrapsOnceSongsPlay)
{
    platform::ManualClock clock;
    fill(3);
    m_order.set_modes({ .repeat = messages::RepeatMode::All });
    m_list.set_current(2);
    // The player fails on every song: it marks each once (chosen) and asks for the next.
    EXPECT_EQ(ask(SongQuery::Next), 0u);
    m_order.mark_playing(0);
    EXPECT_EQ(ask(SongQuery::Next), 1u);
    m_order.mark_playing(1);
    EXPECT_EQ(ask(SongQuery::Next), 2u);
    m_order.mark_playing(2);
    EXPECT_EQ(ask(SongQuery::Next), std::nullopt) << "a second wrap with nothing started";

    // A song that started allows the next wrap; so does time, for a player that marks once.
    m_list.set_current(1);
    // started(1) marks song 1 twice, so the wrap from 2 to 0 is allowed again. After that, with no
    // new start, the next wrap is refused until wrap_grace of clock time has passed.
    started(1);
    EXPECT_EQ(ask(SongQuery::Next), 2u);
    EXPECT_EQ(ask(SongQuery::Next), 0u);
    m_list.set_current(2);
    EXPECT_EQ(ask(SongQuery::Next), std::nullopt);
    clock.advance(PlayOrder::wrap_grace);
    EXPECT_EQ(ask(SongQuery::Next), 0u);
}

} // namespace
} // namespace velmora::playlist::test
