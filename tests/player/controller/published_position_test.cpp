// The position the shared song block carries: the play time with the user's sync nudge, once.

#include "player/controller/player_controller.h"

#include <gtest/gtest.h>
#include <limits>

namespace velmora::controller {
namespace {

TEST(PublishedPosition, CarriesTheSyncNudgeAndLeavesTheEnginesCodesAlone)
{
    struct Case {
        std::int32_t play_time;
        std::int32_t offset;
        std::int32_t published;
    } const cases[] = {
        { 10'000, 0, 10'000 },
        { 10'000, 400, 10'400 },
        { 10'000, -600, 9'400 },
        { 300, -600, 0 }, // never before the song's start
        { -911, 400, -911 }, // no channel: the engine's code as it is
        { std::numeric_limits<std::int32_t>::max() - 10, 200, std::numeric_limits<std::int32_t>::max() },
    };
    for (auto const& [play_time, offset, published] : cases)
        EXPECT_EQ(published_position(play_time, offset), published) << play_time << " + " << offset;
}

} // namespace
} // namespace velmora::controller
