/*
 * Checks window_title: the title and artist are joined with " - " only when both have visible
 * text, trimmed of surrounding spaces. Either one alone stands by itself.
 */
#include "player/mainwindow/window_title.h"

#include <gtest/gtest.h>

namespace velmora::mainwindow {
namespace {

TEST(WindowTitle, TitleAndArtistOnlyWithBoth)
{
    struct Case {
        char const* title;
        char const* artist;
        char const* shown;
    };
    Case const cases[] = {
        { "Song", "Singer", "Song - Singer" },
        { "Song", "", "Song" }, // never "Song - "
        { "Song", "  ", "Song" },
        { "", "Singer", "Singer" },
        { "", "", "" }, // the program's name then
        { " 노래 ", "가수", "노래 - 가수" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(window_title(c.title, c.artist), c.shown) << c.title << "|" << c.artist;
}

} // namespace
} // namespace velmora::mainwindow
