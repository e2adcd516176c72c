#include "player/skin/button_set.h"
#include "player/skin/digit_display.h"
#include "player/skin/slider_track.h"
#include "player/skin/stretched_background.h"
#include "player/skin/toggle_pair.h"
#include "tests/player/skin/skin_fixture.h"

#include <gtest/gtest.h>

namespace velmora::skin {
namespace {

using namespace fixture;

TEST(SliderTrack, VolumeTrackOf255CellsCoversTheTrackAndAnswersAtItsEnds)
{
    // Track 10..110 with a 10-pixel thumb: cells start at 15 and end at 105, 90/255 px each.
    auto back = control("VOL_BACK", "Slider", { 10, 50, 110, 60 });
    auto thumb = control("VOL_THUMB", "Slider", { 0, 48, 10, 62 });
    SliderTrack slider;
    EXPECT_EQ(slider.value_at(50, 55), 0);
    slider.setup(*back, *thumb, 255);
    ASSERT_TRUE(slider.horizontal());

    struct Case {
        int x, y, value, hit;
    };
    Case const cases[] = {
        { 15, 55, 3, 3 }, // the first pixel: cells 0 and 1 are empty, 90 px for 255 cells
        { 104, 55, 255, 255 }, // the last cell: 255, which the window stores as 254
        { 12, 55, 1, 1 }, // left of the first cell, on the track
        { 0, 55, 1, 0 }, // left of the track: value 1, but no hit
        { 108, 55, 255, 255 },
        { 200, 55, 255, 0 },
        { 60, 70, 255, 0 }, // below the track: no cell holds it
        { 59, 70, 1, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(slider.value_at(c.x, c.y), c.value);
        EXPECT_EQ(slider.hit_value(c.x, c.y), c.hit);
    }
    // Cells tile the track without gaps, and every point of it maps to the cell it lies in.
    EXPECT_EQ(slider.cell_rect(0), (Rect { 15, 50, 15, 60 }));
    EXPECT_EQ(slider.cell_rect(254), (Rect { 104, 50, 105, 60 }));
    for (int i = 0; i + 1 < 255; ++i)
        EXPECT_EQ(slider.cell_rect(i).right, slider.cell_rect(i + 1).left);
    for (int x = 15; x < 105; ++x) {
        int value = slider.value_at(x, 55);
        EXPECT_TRUE(slider.cell_rect(value - 1).contains(x, 55)) << x;
    }
    EXPECT_EQ(slider.thumb_rect_for(254), (Rect { 99, 48, 109, 62 })); // the thumb keeps its own height
    EXPECT_EQ(slider.thumb_rect_for(255), Rect {});
    EXPECT_EQ(slider.thumb_rect_for(-1), Rect {});
    slider.clear();
    EXPECT_FALSE(slider.is_set());
    EXPECT_EQ(slider.hit_value(60, 55), 0);
}

TEST(SliderTrack, SeekTrackCountsSecondsFromOneAndVerticalTracksRunDown)
{
    auto back = control("PLAYBAR_BACK", "Slider", { 0, 0, 300, 8 });
    auto thumb = control("PLAYBAR_THUMB", "Slider", { 0, 0, 12, 8 });
    SliderTrack seek;
    seek.setup(*back, *thumb, 240);
    EXPECT_EQ(seek.value_at(6, 4), 1); // releasing at the first cell seeks to 1000 ms
    EXPECT_EQ(seek.value_at(293, 4), 240);
    EXPECT_EQ(seek.thumb_rect_for(0), (Rect { 0, 0, 12, 8 }));

    auto column = control("EQ_BACK", "Slider", { 20, 10, 30, 110 });
    auto knob = control("EQ_THUMB", "Slider", { 20, 0, 30, 10 });
    SliderTrack vertical;
    vertical.setup(*column, *knob, 10);
    ASSERT_FALSE(vertical.horizontal());
    EXPECT_EQ(vertical.cell_rect(0), (Rect { 20, 15, 30, 24 }));
    EXPECT_EQ(vertical.value_at(25, 16), 1);
    EXPECT_EQ(vertical.value_at(25, 104), 10);
    EXPECT_EQ(vertical.value_at(25, 12), 1);
    EXPECT_EQ(vertical.value_at(25, 108), 10);
}

TEST(SliderControl, PressDragReleaseHoverAndProgramValues)
{
    ColorRef track = rgb(200, 200, 200), patch = rgb(255, 255, 0);
    ColorRef normal = rgb(255, 0, 0), hovered = rgb(0, 255, 0), dragged = rgb(0, 0, 255);
    auto back = control("VOL_BACK", "Slider", { 10, 10, 110, 20 }, cells({ track, track, patch }, 100, 10), 3, 100);
    auto thumb = control("VOL_THUMB", "Slider", { 10, 10, 20, 20 }, cells({ normal, hovered, dragged }, 10, 10), 3, 10);
    thumb->sprite
        = std::make_unique<platform::MaskedSprite>(*thumb->images[0].bitmap, Rect { 0, 0, 10, 10 }, platform::magenta);
    SliderTrack cells_of_track;
    cells_of_track.setup(*back, *thumb, 90); // one pixel per cell, from x = 15
    SliderControl slider(cells_of_track, *back, *thumb);
    Canvas canvas(200, 40);
    slider.paint(canvas.surface());
    EXPECT_EQ(canvas.at(15, 15), normal);
    EXPECT_EQ(canvas.at(60, 15), track);

    EXPECT_FALSE(slider.press(canvas.surface(), 60, 30)); // below the track: not the slider's
    ASSERT_TRUE(slider.press(canvas.surface(), 60, 15));
    EXPECT_TRUE(slider.held());
    EXPECT_EQ(thumb->rect(), (Rect { 55, 10, 65, 20 }));
    EXPECT_EQ(canvas.at(60, 15), dragged);
    EXPECT_EQ(canvas.at(15, 15), track); // the old place is drawn over by the back

    slider.drag(canvas.surface(), 80, 35); // only x follows a horizontal slider
    EXPECT_EQ(thumb->rect(), (Rect { 75, 10, 85, 20 }));
    EXPECT_EQ(slider.release(canvas.surface()), 66);
    EXPECT_FALSE(slider.held());
    EXPECT_EQ(thumb->state, 0);
    EXPECT_EQ(canvas.at(80, 15), normal);

    slider.hover(canvas.surface(), 80, 15);
    EXPECT_EQ(canvas.at(80, 15), hovered);
    slider.hover(canvas.surface(), 150, 15);
    EXPECT_EQ(canvas.at(80, 15), normal);

    slider.set_value(canvas.surface(), 1);
    EXPECT_EQ(canvas.at(80, 15), patch); // the old place patched from the back's image 2
    EXPECT_EQ(canvas.at(15, 15), normal);
    EXPECT_EQ(slider.release(canvas.surface()), 0); // nothing held
}

TEST(MaskedSprite, ARectanglePastItsBitmapKeepsOnlyWhatTheBitmapHolds)
{
    // A thumb whose control is far larger than its bitmap, and one that starts left of it: the
    // sprite holds only the bitmap's pixels, drawn where they would fall, and nothing else.
    ColorRef thumb_colour = rgb(255, 0, 0), canvas_colour = rgb(1, 2, 3);
    auto bitmap = cells({ thumb_colour, platform::magenta }, 10, 10);
    platform::MaskedSprite large(*bitmap, Rect::from_size(0, 0, 16384, 16384), platform::magenta);
    EXPECT_EQ(large.width(), 20);
    EXPECT_EQ(large.height(), 10);
    platform::MaskedSprite shifted(*bitmap, Rect { -5, -5, 15, 15 }, platform::magenta);
    EXPECT_FALSE(shifted.is_masked(7, 7)); // the bitmap's (2, 2)
    EXPECT_TRUE(shifted.is_masked(17, 7)); // the bitmap's (12, 2): magenta
    EXPECT_FALSE(shifted.is_masked(2, 2)); // outside the bitmap: nothing there

    Canvas canvas(60, 40, canvas_colour);
    canvas.surface().draw_sprite(large, { 0, 0 });
    canvas.surface().draw_sprite(shifted, { 30, 10 });
    EXPECT_EQ(canvas.at(5, 5), thumb_colour);
    EXPECT_EQ(canvas.at(15, 5), canvas_colour); // magenta is transparent
    EXPECT_EQ(canvas.at(25, 15), canvas_colour); // past the bitmap: untouched, not black
    EXPECT_EQ(canvas.at(32, 12), canvas_colour);
    EXPECT_EQ(canvas.at(37, 17), thumb_colour);
    EXPECT_EQ(canvas.at(47, 17), canvas_colour);
}

// Ten digit colours, a separator, a sign and a background face for the display tests.
struct DigitRig {
    std::vector<ColorRef> digit_colours;
    ColorRef face = rgb(200, 200, 200);
    std::unique_ptr<SkinControl> background;
    std::unique_ptr<SkinControl> digits;
    std::unique_ptr<SkinControl> separator;
    std::unique_ptr<SkinControl> sign;
    DigitDisplay display;

    explicit DigitRig(int digits_x, int count)
    {
        for (int d = 0; d < 10; ++d)
            digit_colours.push_back(rgb(d * 20, 255 - d * 20, 7));
        background = control("MAIN", "Background", { 0, 0, 200, 40 }, cells({ face }, 200, 40), 1, 200);
        digits = control("TIME_BIG", "Time", Rect::from_size(digits_x, 10, 8, 12), cells(digit_colours, 8, 12), 10, 8);
        separator = control("TIME_BIG_SP", "Time", { 0, 10, 4, 22 }, cells({ rgb(1, 1, 250) }, 4, 12), 1, 4);
        sign = control("TIME_BIG_REMAIN", "Time", { 2, 10, 8, 22 }, cells({ rgb(250, 1, 1) }, 6, 12), 1, 6);
        display.setup({ .digits = digits.get(),
            .background = background.get(),
            .separator = separator.get(),
            .sign = sign.get(),
            .digit_count = count });
    }
    // The colour at the middle of place i (each place 8 pixels, the separator 4).
    ColorRef place(Canvas& canvas, int left, int i, bool after_separator = false)
    {
        return canvas.at(left + i * 8 + (after_separator ? 4 : 0) + 4, 16);
    }
};

TEST(DigitDisplay, NumbersDrawTensAndUnitsAlwaysAndHundredsWhenThereAreAny)
{
    DigitRig rig(20, 3);
    Canvas canvas(200, 40);
    auto& digit = rig.digit_colours;
    struct Case {
        int value;
        ColorRef first, second, third;
    };
    Case const cases[] = {
        { 8, digit[0], digit[8], rig.face },
        { 128, digit[1], digit[2], digit[8] },
        { 8, digit[0], digit[8], rig.face }, // no stale 8 left behind from 128
        { 1000, rig.face, digit[0], digit[0] },
        { 0, digit[0], digit[0], rig.face },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value);
        rig.display.draw_number(canvas.surface(), c.value);
        EXPECT_EQ(rig.place(canvas, 20, 0), c.first);
        EXPECT_EQ(rig.place(canvas, 20, 1), c.second);
        EXPECT_EQ(rig.place(canvas, 20, 2), c.third);
        EXPECT_EQ(rig.digits->xpos, 20); // the digits control is put back
    }
}

TEST(DigitDisplay, TimeShowsMinutesSeparatorSecondsAndTheRemainingSign)
{
    DigitRig rig(20, 4);
    Canvas canvas(200, 40);
    auto& digit = rig.digit_colours;
    rig.display.draw_time(canvas.surface(), 754, true, 200); // 12:34
    EXPECT_EQ(rig.place(canvas, 20, 0), digit[1]);
    EXPECT_EQ(rig.place(canvas, 20, 1), digit[2]);
    EXPECT_EQ(canvas.at(20 + 16 + 2, 16), rgb(1, 1, 250));
    EXPECT_EQ(rig.place(canvas, 20, 2, true), digit[3]);
    EXPECT_EQ(rig.place(canvas, 20, 3, true), digit[4]);
    EXPECT_EQ(canvas.at(4, 16), rgb(250, 1, 1));

    // 6000 seconds are 100 minutes: the tens of minutes place stays blank.
    rig.display.draw_time(canvas.surface(), 6000, false, 200);
    EXPECT_EQ(rig.place(canvas, 20, 0), rig.face);
    EXPECT_EQ(rig.place(canvas, 20, 1), digit[0]);
    EXPECT_EQ(rig.place(canvas, 20, 2, true), digit[0]);
    EXPECT_EQ(canvas.at(4, 16), rig.face); // elapsed mode erases the sign
}

TEST(DigitDisplay, NegativeXCountsFromTheRightEdge)
{
    DigitRig rig(-60, 4);
    Canvas canvas(200, 40);
    rig.display.draw_time(canvas.surface(), 59, false, 200);
    EXPECT_EQ(rig.place(canvas, 140, 0), rig.digit_colours[0]);
    EXPECT_EQ(rig.place(canvas, 140, 3, true), rig.digit_colours[9]);
    EXPECT_EQ(rig.digits->xpos, -60);
    EXPECT_TRUE(rig.display.contains(141, 12, 200));
    EXPECT_FALSE(rig.display.contains(21, 12, 200));
}

TEST(DigitDisplay, TheMiniTimeRestoresFromTheShiftedCapOnTheDigitsRowsAndDrawsDigitsWithTheirMask)
{
    // A stretchable face whose right cap (image 2, from x = 100) shades with x and y.
    auto shade = [](int x, int y) { return rgb(x, y * 5, 90); };
    auto dib = platform::Dib::create(200, 40, 24);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            dib.set_pixel(x, y, shade(x, y));
    auto face_bitmap = std::make_shared<platform::Bitmap const>(std::move(dib));
    auto face = control("MINI_BACK", "Background", { 0, 0, 200, 40 }, face_bitmap, 3, 0);
    face->images[2].x = 100;
    face->images[2].img_width = 100;
    // Digits whose right half is the mask colour.
    std::vector<ColorRef> halves;
    for (int d = 0; d < 10; ++d) {
        halves.push_back(rgb(d * 20, 7, 7));
        halves.push_back(platform::magenta);
    }
    auto digits = control("TIME_BIG", "Time", Rect::from_size(-60, 10, 8, 12), cells(halves, 4, 12), 10, 8);
    auto sign = control("TIME_BIG_REMAIN", "Time", Rect::from_size(-68, 10, 8, 12),
        cells({ rgb(250, 1, 1), platform::magenta }, 4, 12), 1, 8);
    DigitDisplay display;
    display.setup({ .digits = digits.get(),
        .background = face.get(),
        .sign = sign.get(),
        .digit_count = 4,
        .background_index = 2,
        .from_image = true,
        .source_shift = 34,
        .masked_digits = true });
    Canvas canvas(300, 40);
    display.draw_time(canvas.surface(), 5 * 60 + 7, false, 300); // 05:07 at x = 240
    EXPECT_EQ(canvas.at(241, 16), rgb(0, 7, 7)) << "the first digit, 0";
    EXPECT_EQ(canvas.at(257, 16), rgb(0, 7, 7)) << "the third digit, 0 (no separator)";
    // Beside each digit's ink the cap shows through, from x 100 + 34 on and the same row.
    EXPECT_EQ(canvas.at(246, 16), shade(100 + 34 + 6, 16));
    EXPECT_EQ(canvas.at(246, 20), shade(100 + 34 + 6, 20));
    EXPECT_EQ(canvas.at(270, 12), shade(100 + 34 + 30, 12));
    EXPECT_EQ(canvas.at(236, 16), shade(100 + 34 - 4, 16)) << "no sign in elapsed mode";

    // The remaining sign: its ink, and the cap where its mask colour is.
    display.draw_time(canvas.surface(), 59, true, 300);
    EXPECT_EQ(canvas.at(233, 16), rgb(250, 1, 1));
    EXPECT_EQ(canvas.at(236, 16), shade(100 + 34 - 4, 16));
    display.draw_time(canvas.surface(), 59, false, 300);
    EXPECT_EQ(canvas.at(233, 16), shade(100 + 34 - 7, 16));
}

TEST(ButtonSet, PressedLookStaysAfterAClickWhenThereIsNoFourthImage)
{
    SkinControlList list;
    ColorRef normal = rgb(10, 10, 10), hovered = rgb(20, 20, 20), pressed = rgb(30, 30, 30);
    auto strip = cells({ normal, hovered, pressed }, 10, 10);
    auto& stop = list.append(control("STOP", "Controls", { 0, 0, 10, 10 }, strip, 3, 10));
    list.append(control("VOL_MUTE", "Status", { 20, 0, 30, 10 }));
    ButtonSet buttons(list, { "Controls", "Menu" });
    Canvas canvas(40, 10);

    buttons.paint(canvas.surface());
    EXPECT_EQ(canvas.at(5, 5), normal);
    buttons.pointer_move(canvas.surface(), 5, 5);
    EXPECT_EQ(canvas.at(5, 5), hovered);
    EXPECT_FALSE(buttons.press(canvas.surface(), 25, 5)); // not a button: the window's other handlers
    ASSERT_TRUE(buttons.press(canvas.surface(), 5, 5));
    EXPECT_EQ(canvas.at(5, 5), pressed);
    EXPECT_EQ(buttons.release(canvas.surface(), 6, 6), &stop);
    EXPECT_EQ(canvas.at(5, 5), pressed); // no image 3: the pressed look stays...
    buttons.pointer_move(canvas.surface(), 35, 5);
    EXPECT_EQ(canvas.at(5, 5), normal); // ...until the pointer moves on

    ASSERT_TRUE(buttons.press(canvas.surface(), 5, 5));
    EXPECT_EQ(buttons.release(canvas.surface(), 35, 5), nullptr); // released outside: no action
    EXPECT_FALSE(buttons.pressed());
    EXPECT_EQ(buttons.release(canvas.surface(), 5, 5), nullptr); // no press, no action
}

TEST(SkinControlList, HiddenControlsAreNeverHitAndBackgroundsNeverAnswer)
{
    SkinControlList list;
    list.append(control("MAIN", "Background", { 0, 0, 100, 100 }));
    auto& hidden = list.append(control("PAUSE", "Controls", { -500, -500, -480, -480 }));
    auto& play = list.append(control("PLAY", "Controls", { 10, 10, 30, 30 }));
    list.append(control("PLAY", "Menu", { 50, 50, 60, 60 }));
    EXPECT_EQ(list.hit_test(-490, -490), nullptr);
    EXPECT_EQ(list.hit_test(70, 70), nullptr);
    EXPECT_EQ(list.hit_test(10, 10), &play);
    EXPECT_EQ(list.hit_test(30, 30), nullptr); // right and bottom edges are outside
    EXPECT_EQ(list.find("PLAY"), &play);
    EXPECT_EQ(list.find("play"), nullptr);
    EXPECT_EQ(list.find("PLAY", "Menu")->xpos, 50);
    EXPECT_TRUE(hidden.is_hidden());
}

TEST(TogglePair, SharedPositionShowsOneOfPlayAndPause)
{
    SkinControlList list;
    auto& play = list.append(control("PLAY", "Controls", { 40, 5, 60, 25 }));
    auto& pause = list.append(control("PAUSE", "Controls", { 40, 5, 60, 25 }));
    TogglePair pair;
    pair.setup(list);
    ASSERT_TRUE(pair.is_pair());
    EXPECT_EQ(play.xpos, 40);
    EXPECT_TRUE(pause.is_hidden());
    pair.show_for(true);
    EXPECT_TRUE(play.is_hidden());
    EXPECT_EQ(pause.rect(), (Rect { 40, 5, 60, 25 }));

    // A new skin while playing: the control that was visible stays visible.
    SkinControlList again;
    again.append(control("PLAY", "Controls", { 40, 5, 60, 25 }));
    auto& pause_again = again.append(control("PAUSE", "Controls", { 40, 5, 60, 25 }));
    TogglePair rebuilt;
    rebuilt.setup(again, pair.pause_visible());
    EXPECT_FALSE(pause_again.is_hidden());

    SkinControlList apart;
    auto& play_apart = apart.append(control("PLAY", "Controls", { 40, 5, 60, 25 }));
    auto& pause_apart = apart.append(control("PAUSE", "Controls", { 70, 5, 90, 25 }));
    TogglePair independent;
    independent.setup(apart);
    independent.show_for(true);
    EXPECT_FALSE(independent.is_pair());
    EXPECT_FALSE(play_apart.is_hidden());
    EXPECT_FALSE(pause_apart.is_hidden());
}

TEST(SkinControlList, RelayoutKeepsAnchoredControlsAtTheirDistanceFromTheEdges)
{
    SkinControlList list;
    auto& exit = list.append(control("EXIT", "Controls", { -40, 4, -28, 16 }));
    exit.isvariable = 1;
    exit.anchor_x = -40;
    auto& grip = list.append(control("GRIP", "Controls", { 0, -10, 8, -2 }));
    grip.isvariable = 3;
    grip.anchor_x = -8;
    grip.anchor_y = -10;
    auto& inset = list.append(control("TEXT", "Controls", { 0, 0, 10, 10 }));
    SkinImage negative;
    negative.img_width = -30;
    inset.images.push_back(negative);
    auto& other_group = list.append(control("MAIN", "Background", { 0, 0, 10, 10 }));
    other_group.isvariable = 1;
    other_group.anchor_x = -5;

    for (int width : { 300, 420, 260 }) {
        list.relayout("Controls", width, 30);
        EXPECT_EQ(exit.xpos, width - 40);
        EXPECT_EQ(exit.ypos, 4);
        EXPECT_EQ(grip.xpos, width - 8);
        EXPECT_EQ(grip.ypos, 20);
        EXPECT_EQ(inset.xpos, width - 30);
        EXPECT_EQ(other_group.xpos, 0);
    }
}

TEST(StretchedBackground, CapsAtBothEndsAndTheTileBetween)
{
    ColorRef left = rgb(255, 0, 0), tile = rgb(0, 255, 0), right = rgb(0, 0, 255);
    auto back = control("TLYRIC_BACK", "Background", { 0, 0, 30, 10 }, cells({ left, tile, right }, 10, 10), 3, 10);
    StretchedBackground background(back.get());
    EXPECT_EQ(background.minimum_size(), (platform::Size { 30, 10 }));
    QImage face = background.render(95, 10);
    ASSERT_EQ(face.width(), 95);
    EXPECT_EQ(platform::from_argb(face.pixel(9, 5)), left);
    EXPECT_EQ(platform::from_argb(face.pixel(10, 5)), tile);
    EXPECT_EQ(platform::from_argb(face.pixel(84, 5)), tile);
    EXPECT_EQ(platform::from_argb(face.pixel(85, 5)), right);
    EXPECT_EQ(platform::from_argb(face.pixel(94, 5)), right);

    back->images[1].img_width = 0; // a tile that cannot advance is left out, not looped on
    QImage without_tile = StretchedBackground(back.get()).render(95, 10);
    EXPECT_EQ(platform::from_argb(without_tile.pixel(50, 5)), rgb(0, 0, 0));
}

} // namespace
} // namespace velmora::skin
