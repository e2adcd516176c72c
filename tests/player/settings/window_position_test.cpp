/*
 * Tests how a window's rectangle is read from and written to a profile section, using a fake
 * desktop with a 1600 x 1000 screen and an optional anchor window. A saved position needs both
 * xpos and ypos, and a saved size needs both width and height; any missing value is filled from
 * the defaults passed in. Without a saved position the window is placed relative to the anchor by
 * placement type, or centred high on the screen when the anchor is not found. Saved positions that
 * leave the window off screen are replaced by that same centred placement.
 */
#include "player/settings/window_position.h"

#include <array>
#include <gtest/gtest.h>

namespace velmora::settings {
namespace {

class FakeDesktop : public Desktop {
public:
    ScreenSize screen_size() const override { return m_screen; }
    std::optional<Rectangle> window_rectangle(std::string_view class_name, std::string_view caption) const override
    {
        // Only the anchor's exact class name and caption find it, so a mismatched Anchor behaves
        // like an absent window.
        if (m_anchor && class_name == "MainWndCls" && caption == "Velmora")
            return m_anchor;
        return std::nullopt;
    }

    ScreenSize m_screen { 1600, 1000 };
    std::optional<Rectangle> m_anchor;
};

Anchor const main_window { "MainWndCls", "Velmora" };

TEST(WindowPosition, SavedPositionAndSize)
{
    FakeDesktop desktop;
    auto const info = common::ProfileFile::from_text("[MAIN_POS]\nxpos=100\nypos=50\nwidth=300\nheight=120\n");
    // 275 x 116 is the default size; because width and height are both stored, size_found is set
    // and the defaults go unused.
    WindowPosition const position = read_window_position(info, "MAIN_POS", 275, 116, std::nullopt, 0, desktop);
    EXPECT_EQ(position.rectangle, (Rectangle { 100, 50, 300, 120 }));
    EXPECT_TRUE(position.size_found);
}

TEST(WindowPosition, PlacedBesideTheAnchorWithoutASavedPosition)
{
    struct Case {
        int placement_type;
        int left;
        int top;
    };
    // Anchor at (400, 300), 275 x 116; the window is 200 x 80.
    std::array const cases {
        Case { 0, 200, 300 }, // to its left
        Case { 1, 675, 300 }, // to its right
        Case { 2, 400, 220 }, // above
        Case { 3, 400, 416 }, // below
        Case { 4, 400, 416 },
        Case { 5, 0, 0 },
        Case { -1, 0, 0 },
    };
    FakeDesktop desktop;
    desktop.m_anchor = Rectangle { 400, 300, 275, 116 };
    auto const info = common::ProfileFile::from_text("[MINI_POS]\nxpos=10\n"); // ypos missing: not a position
    // Each case is traced from the anchor: left is 400 - 200 = 200, right 400 + 275 = 675, above
    // 300 - 80 = 220, and below 300 + 116 = 416. Type 4 matches below, and an unknown type leaves
    // the window at (0, 0).
    for (auto const& c : cases) {
        WindowPosition const position
            = read_window_position(info, "MINI_POS", 200, 80, main_window, c.placement_type, desktop);
        EXPECT_EQ(position.rectangle, (Rectangle { c.left, c.top, 200, 80 })) << c.placement_type;
        EXPECT_FALSE(position.size_found);
    }
}

TEST(WindowPosition, CentredHighWithoutAnchor)
{
    FakeDesktop desktop; // 1600 x 1000, and the anchor window does not exist
    auto const info = common::ProfileFile::from_text("[MAIN_POS]\nwidth=300\n");
    WindowPosition const position = read_window_position(info, "MAIN_POS", 275, 116, main_window, 1, desktop);
    // The stored width 300 is kept and the height falls back to 116. Left is half the screen width
    // minus the full window width, 800 - 300 = 500; top is a quarter of the screen height minus
    // half the window's, 250 - 58 = 192.
    EXPECT_EQ(position.rectangle, (Rectangle { 1600 / 2 - 300, 1000 / 4 - 116 / 2, 300, 116 }));
    EXPECT_FALSE(position.size_found); // height came from the default
}

TEST(WindowPosition, OffScreenPositionsArePlacedAgain)
{
    struct Case {
        int x;
        int y;
        bool kept;
    };
    // Window 300 x 120 on a 1600 x 1000 screen.
    std::array const cases {
        Case { 1601, 10, false }, // left edge past the right side
        Case { 1600, 10, true },
        Case { -299, 10, false }, // right edge at 1, left of 2
        Case { -298, 10, true },
        Case { 10, 1001, false }, // top below the bottom
        Case { 10, -121, false }, // bottom above the top
        Case { 10, -120, true },
        Case { 2147483600, 10, false }, // no overflow on the way
        Case { -2147483600, -2147483600, false },
    };
    FakeDesktop desktop;
    for (auto const& c : cases) {
        auto const info = common::ProfileFile::from_text(
            "[MAIN_POS]\nxpos=" + std::to_string(c.x) + "\nypos=" + std::to_string(c.y) + "\nwidth=300\nheight=120\n");
        // The fallback 500, 190 is the same centred placement for a 300 x 120 window: 800 - 300
        // and 250 - 60. A position is kept while the left edge is at most 1600, the right edge at
        // least 2, and the bottom edge at least 0.
        Rectangle const expected = c.kept ? Rectangle { c.x, c.y, 300, 120 } : Rectangle { 500, 190, 300, 120 };
        EXPECT_EQ(read_window_position(info, "MAIN_POS", 275, 116, std::nullopt, 0, desktop).rectangle, expected)
            << c.x << "," << c.y;
    }
}

TEST(WindowPosition, WritesTheFourKeys)
{
    auto info = common::ProfileFile::from_text({});
    write_window_position(info, "TRAY_LYRIC_POS", Rectangle { -5, 20, 640, 48 });
    // Keys come out in the order xpos, ypos, width, height, and negative values are written as
    // they are.
    EXPECT_EQ(info.text(), "[TRAY_LYRIC_POS]\nxpos=-5\nypos=20\nwidth=640\nheight=48\n");
}

} // namespace
} // namespace velmora::settings
