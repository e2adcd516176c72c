/*
 * Draws numbers and play times with a skin's digits control, one digit image per place. A Cursor
 * moves the digits control's x across the places, restores the background under each place before
 * drawing on it, and puts the original x back when it is destroyed. setup stores the parts, and
 * each draw function does nothing until they are set or while the digits are hidden.
 */
#include "player/skin/digit_display.h"

namespace velmora::skin {

// Walks the places of one drawing from the digits control's position and puts the control
// back when the drawing is done.
class DigitDisplay::Cursor {
public:
    Cursor(DrawingSurface& surface, Parts const& parts, int client_width)
        : m_surface(surface)
        , m_parts(parts)
        , m_digits(*parts.digits)
        , m_saved_x(m_digits.xpos)
        , m_first_x(m_digits.xpos < 0 ? m_digits.xpos + client_width : m_digits.xpos)
    {
        m_digits.xpos = m_first_x;
    }
    // Restoring the x here keeps the skin's stored layout unchanged after every draw call.
    ~Cursor() { m_digits.xpos = m_saved_x; }

    void restore(Rect place)
    {
        // When there is no background image at background_index, nothing is restored.
        auto const* image = m_parts.background->image(m_parts.background_index);
        if (!image)
            return;
        Rect source = place;
        // The shifted source keeps the place's y: the digits sit on the same rows of the
        // background image as of the window.
        if (m_parts.from_image)
            source = Rect::from_size(
                image->x + m_parts.source_shift + (place.left - m_first_x), place.top, place.width(), place.height());
        restore_background(m_surface, image, source, place.top_left());
    }

    void digit(int value)
    {
        restore(m_digits.rect());
        // The digit's value is passed as the image index, so value n draws the control's image n.
        if (m_parts.masked_digits)
            draw_control_masked(m_surface, m_digits, value);
        else
            draw_control(m_surface, m_digits, value);
        // Each digit moves the cursor one digit width to the right.
        m_digits.xpos += m_digits.width;
    }

    void separator(SkinControl const& separator)
    {
        // The separator sits at the cursor's x, on the same top as the digits.
        Rect place = Rect::from_size(m_digits.xpos, m_digits.ypos, separator.width, separator.height);
        restore(place);
        if (auto const* image = separator.current_image(); image && image->bitmap) {
            Rect source = Rect::from_size(image->x, image->y, separator.width, separator.height);
            if (m_parts.masked_digits)
                m_surface.copy_masked(*image->bitmap, source, place.top_left(), image->mask_color);
            else
                m_surface.copy(*image->bitmap, source, place.top_left());
        }
        m_digits.xpos += separator.width;
    }

private:
    DrawingSurface& m_surface;
    Parts const& m_parts;
    SkinControl& m_digits;
    int m_saved_x;
    int m_first_x;
};

void DigitDisplay::setup(Parts parts)
{
    // The parts are copied, but the controls they point to must stay alive while the display is
    // used.
    m_parts = parts;
}

Rect DigitDisplay::area(int client_width) const
{
    if (!m_parts.digits)
        return {};
    SkinControl const& digits = *m_parts.digits;
    // This uses the same right-edge rule as Cursor, so the restored area matches the places drawn.
    int left = digits.xpos < 0 ? digits.xpos + client_width : digits.xpos;
    // Four digits 9 wide plus a 5-wide separator give an area 41 wide.
    int width = digits.width * m_parts.digit_count + (m_parts.separator ? m_parts.separator->width : 0);
    return Rect::from_size(left, digits.ypos, width, digits.height);
}

void DigitDisplay::draw_number(DrawingSurface& surface, int value)
{
    if (!is_set() || m_parts.digits->is_hidden())
        return;
    // A client width of 0 leaves a negative x as it is, so numbers are drawn at the stored x.
    Cursor cursor(surface, m_parts, 0);
    // The whole area is restored first: a shorter number must not leave an old digit behind.
    cursor.restore(area(0));
    // The hundreds place is drawn only when it is non-zero. 7 draws "07" and 123 draws "123".
    if (value / 100 != 0)
        cursor.digit(value / 100);
    cursor.digit(value % 100 / 10);
    cursor.digit(value % 10);
}

void DigitDisplay::draw_blank(DrawingSurface& surface)
{
    if (!is_set() || m_parts.digits->is_hidden())
        return;
    Cursor cursor(surface, m_parts, 0);
    // Only the background is restored, which blanks every place.
    cursor.restore(area(0));
}

void DigitDisplay::draw_time(DrawingSurface& surface, int seconds, bool remaining, int client_width)
{
    if (!is_set() || m_parts.digits->is_hidden())
        return;
    Cursor cursor(surface, m_parts, client_width);
    // The sign's place is always restored, so switching back to elapsed time erases an earlier
    // sign. The sign itself is drawn only for remaining time.
    if (SkinControl const* sign = m_parts.sign; sign && !sign->is_hidden()) {
        Rect place = sign->rect();
        // A negative left counts from the client's right edge, as the digits do.
        if (place.left < 0)
            place = place.translated(client_width, 0);
        auto const* image = sign->current_image();
        // The sign goes on a restored background: masked, only its ink covers it.
        cursor.restore(place);
        if (remaining && image && image->bitmap) {
            Rect const source = Rect::from_size(image->x, image->y, place.width(), place.height());
            if (m_parts.masked_digits)
                surface.copy_masked(*image->bitmap, source, place.top_left(), image->mask_color);
            else
                surface.copy(*image->bitmap, source, place.top_left());
        }
    }
    // 754 seconds draw 1, 2, the separator, then 3 and 4, which reads "12:34".
    cursor.digit(seconds / 600);
    cursor.digit(seconds / 60 % 10);
    // Without a separator control, the four digits sit side by side.
    if (m_parts.separator)
        cursor.separator(*m_parts.separator);
    cursor.digit(seconds % 60 / 10);
    cursor.digit(seconds % 60 % 10);
}

} // namespace velmora::skin
