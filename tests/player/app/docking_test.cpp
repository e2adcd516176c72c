/*
 * Checks the magnetic docking helpers against fixed rectangles written as left, top, right,
 * bottom. docked decides whether two rectangles share an edge while their other extents overlap or
 * touch. docking_group collects the visible windows reachable from one index through chains of
 * docked pairs. snapped_offset pulls a moving group's requested offset onto nearby target or
 * screen edges. A last test checks song_strip_text, which builds the info strip's line from a song
 * record and a language profile's column titles.
 */
#include "common/profile.h"
#include "player/mainwindow/magnetic_docking.h"
#include "player/mainwindow/main_window.h"

#include <gtest/gtest.h>

namespace velmora::mainwindow::test {
namespace {

constexpr Rect main_window { 100, 100, 400, 200 };

TEST(MagneticDocking, TouchingWindowsMoveTogetherAndAPixelAwayIsNotTouching)
{
    struct Case {
        char const* what;
        Rect panel;
        bool docked;
    };
    // A contact at a single corner still counts as docked, but a shared x of 400 fails when the y
    // ranges 100..200 and 400..500 never meet.
    Case const cases[] = {
        { "right edge on the main window's right", { 400, 100, 600, 300 }, true },
        { "left edge, shorter", { 0, 150, 100, 170 }, true },
        { "below, overlapping along x", { 150, 200, 350, 260 }, true },
        { "one pixel to the right", { 401, 100, 600, 300 }, false },
        { "touching only at a corner", { 400, 200, 600, 300 }, true },
        { "right edge shared but far below", { 400, 400, 600, 500 }, false },
    };
    for (auto const& test_case : cases)
        EXPECT_EQ(docked(main_window, test_case.panel), test_case.docked) << test_case.what;
}

TEST(MagneticDocking, TheGroupFollowsChainsOfVisibleWindows)
{
    std::vector<Rect> const windows {
        main_window, { 400, 100, 600, 300 }, // docked to the main window
        { 400, 300, 600, 400 }, // docked to the first panel
        { 100, 200, 400, 260 }, // docked but hidden
        { 700, 100, 800, 200 }, // apart
    };
    // Index 3 touches the main window's bottom but is hidden, so it is left out; index 2 joins
    // only through index 1, whose bottom at y 300 it touches.
    std::vector<bool> const visible { true, true, true, false, true };
    EXPECT_EQ(docking_group(windows, visible, 0), (std::vector<std::size_t> { 0, 1, 2 }));
}

TEST(MagneticDocking, AMovingGroupSnapsWithinFourteenPixels)
{
    std::vector<Rect> const members { main_window };
    std::vector<Rect> targets { { 500, 300, 700, 400 } };
    for (Rect edge : screen_edges({ 1000, 800 }))
        targets.push_back(edge);
    struct Case {
        char const* what;
        Point asked;
        Point moved;
    };
    // Worked: offset 87 puts the right edge at 487, 13 short of the target's left edge at 500, so
    // the offset snaps to 100; offset 85 leaves a 15-pixel gap and stays as asked.
    Case const cases[] = {
        { "far from everything", { 50, 50 }, { 50, 50 } },
        { "13 pixels from the target's left edge: the edges meet", { 87, 150 }, { 100, 150 } },
        { "15 pixels away: no snap", { 85, 150 }, { 85, 150 } },
        { "the screen's left edge pulls the window to x = 0", { -90, 20 }, { -100, 20 } },
        { "a corner near the screen's top-left corner snaps both ways", { -92, -95 }, { -100, -100 } },
        { "bottom edge near the target's top, overlapping along x", { 150, 95 }, { 150, 100 } },
    };
    for (auto const& test_case : cases)
        EXPECT_EQ(snapped_offset(members, targets, test_case.asked), test_case.moved) << test_case.what;
}

TEST(InfoStrip, TheSongTextNamesArtistAndTitleWithTheColumnTitles)
{
    binding::SongRecord song {};
    std::snprintf(song.title, sizeof(song.title), "Song");
    auto const language = common::ProfileFile::from_text("[LIST_HEADER]\n6255=Singer\n6252=Name\n");
    // The missing artist shows as UnKnown, and with an empty profile the column titles fall back
    // to Artist and Title.
    EXPECT_EQ(song_strip_text(song, language), "Singer : UnKnown       Name : Song");
    std::snprintf(song.artist, sizeof(song.artist), "Band");
    EXPECT_EQ(song_strip_text(song, common::ProfileFile::from_text("")), "Artist : Band       Title : Song");
}

} // namespace
} // namespace velmora::mainwindow::test
