// Tooltips of skinned windows: the control under the pointer, as a click finds it, shows its
// tooltip when it is a button or an indicator; English texts replace the skin's by name.

#include "player/skin/skin_tooltips.h"
#include "tests/common/scratch_directory.h"
#include "tests/player/skin/skin_fixture.h"

#include <gtest/gtest.h>

namespace velmora::skin {
namespace {

using fixture::control;

SkinControlList window_controls()
{
    SkinControlList list;
    auto add = [&](char const* name, char const* group, Rect rect, char const* tooltip) {
        auto made = control(name, group, rect);
        made->tooltip = tooltip;
        list.append(std::move(made));
    };
    add("MAIN", "Background", { 0, 0, 200, 100 }, "face");
    add("REPEAT", "Status", { 10, 10, 30, 30 }, "반복");
    add("VOL_BACK", "Slider", { 50, 10, 150, 30 }, "볼륨");
    add("PLAY", "Controls", { 10, 50, 40, 90 }, "재생");
    add("PAUSE", "Controls", { 10, 50, 40, 90 }, "일시 정지");
    add("OPEN", "Controls", { 50, 50, 80, 90 }, "");
    add("STOP", "Controls", { 60, 50, 100, 90 }, "정지");
    return list;
}

TEST(SkinTooltips, ButtonsAndIndicatorsShowTheirOwnTextWhereAClickWouldLand)
{
    SkinControlList list = window_controls();
    SkinTooltips tooltips(0, [&] { return &list; });
    struct Case {
        int x;
        int y;
        char const* text;
    };
    for (auto c : { Case { 20, 20, "반복" }, Case { 100, 20, "" }, // a slider shows none
             Case { 20, 60, "재생" }, // PLAY comes first in the list
             Case { 65, 60, "" }, // OPEN lies on STOP and has no text: no tooltip of another control
             Case { 90, 60, "정지" }, Case { 150, 80, "" }, Case { -5, -5, "" } }) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(tooltips.text_at(c.x, c.y), c.text);
    }
    list.find("PLAY")->hide(); // playing: PAUSE stands there now
    SkinControl const* found = nullptr;
    EXPECT_EQ(tooltips.text_at(20, 60, &found), "일시 정지");
    EXPECT_EQ(found, list.find("PAUSE"));

    tooltips.set_replacements({ { "PAUSE", "Pause" }, { "VOL_BACK", "Volume" } });
    EXPECT_EQ(tooltips.text_at(20, 60), "Pause");
    EXPECT_EQ(tooltips.text_at(20, 20), "반복") << "not named: the skin's own";
    EXPECT_EQ(tooltips.text_at(100, 20), "") << "a slider stays without one";
}

TEST(SkinTooltips, EnglishTextsComeFromTheirWindowsSection)
{
    test::ScratchDirectory scratch;
    test::write_bytes(scratch / "wTooltipEng.ini", "[player]\r\nPLAY=Play\r\nSTOP=\r\n[tlyric]\r\nPLAY=Play now\r\n");
    EXPECT_EQ(english_tooltips(scratch.path(), "player"), (TooltipTexts { { "PLAY", "Play" } }));
    EXPECT_EQ(english_tooltips(scratch.path(), "tlyric"), (TooltipTexts { { "PLAY", "Play now" } }));
    EXPECT_TRUE(english_tooltips(scratch.path(), "notice").empty());
    EXPECT_TRUE(is_english_language_file("VELMORA_ENGLISH.ini"));
    EXPECT_TRUE(is_english_language_file("VELMORA_ENGLISH_UNITEDSTATES.ini"));
    EXPECT_FALSE(is_english_language_file("VELMORA_KOREAN.ini"));
    EXPECT_FALSE(is_english_language_file("VELMORA"));
}

} // namespace
} // namespace velmora::skin
