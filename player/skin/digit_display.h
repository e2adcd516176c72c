#pragma once
// Numbers and times drawn with digit images: images 0 to 9 of the digits control are the
// digits. Each place restores the window background under the digit, draws the digit and
// moves one digit width on; the digits control is put back afterwards. A value with no image
// (a digit above 9) leaves its place blank.
//
// A time display whose digits control has a negative xpos counts it from the right edge of the
// owner window's client area.

#include "player/skin/skin_drawing.h"

namespace velmora::skin {

class DigitDisplay {
public:
    struct Parts {
        SkinControl* digits { nullptr };
        SkinControl* background { nullptr };
        SkinControl* separator { nullptr }; // time displays: between minutes and seconds
        SkinControl* sign { nullptr }; // time displays: shown for the remaining time
        int digit_count { 4 };
        int background_index { 0 };
        // Where the restored background comes from: the same coordinates as the place, or,
        // with from_image set, the background image's own x + source_shift onwards, on the
        // place's rows (the mini window's time on its stretched face's right cap).
        bool from_image { false };
        int source_shift { 0 };
        bool masked_digits { false }; // digits, separator and sign drawn with their mask colour
    };

    void setup(Parts);
    bool is_set() const { return m_parts.digits && m_parts.background; }

    // Bit rate and sample rate: the hundreds only when not 0, then always tens and units.
    void draw_number(DrawingSurface&, int value);
    // The background alone, for a value the digits cannot hold.
    void draw_blank(DrawingSurface&);
    // Minutes and seconds (minutes beyond 99 leave the first place blank), with the remaining
    // sign shown or erased.
    void draw_time(DrawingSurface&, int seconds, bool remaining, int client_width);

    // The digits' area in the window, for a click that switches elapsed and remaining time.
    Rect area(int client_width) const;
    bool contains(int x, int y, int client_width) const { return area(client_width).contains(x, y); }

private:
    class Cursor;

    Parts m_parts;
};

} // namespace velmora::skin
