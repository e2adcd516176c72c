/*
 * Paints the skin's artwork with QPainter, using the palette and fonts held in a Style. paint_face
 * fills the whole window rectangle magenta, lays the card gradient inside card_outline, and draws
 * the border and decor clipped to the card. paint_control dispatches on a control's look to one
 * painter per look. Those that take a state use it to choose colours or, for digits, the glyph
 * shown. Both entry points wrap their work in save and restore, so the painter's settings do not
 * carry over from one call to the next.
 */
#include "skins/generator/looks.h"

#include "skins/generator/icons.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace velmora::skins {
namespace {

// setPixelSize takes an int, so fractional sizes are truncated: 11.5 gives 11 and 8.5 gives 8.
// Hinting is off, so outlines are not snapped to the pixel grid.
QFont font(QString const& family, qreal pixel_size, QFont::Weight weight)
{
    QFont made(family);
    made.setPixelSize(static_cast<int>(pixel_size));
    made.setWeight(weight);
    made.setHintingPreference(QFont::PreferNoHinting);
    return made;
}

QColor with_alpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

void centred_text(QPainter& painter, QRectF box, QString const& text, QFont const& used, QColor colour)
{
    painter.setFont(used);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
}

// A glyph centred in its cell by its ink, so that every digit sits on the same line.
void glyph(QPainter& painter, QRectF box, QString const& text, QFont const& used, QColor colour)
{
    QFontMetricsF metrics(used);
    qreal width = metrics.horizontalAdvance(text);
    // The middle of the ascent-to-descent span goes on the box centre, lifted half a pixel. A
    // centre of 15 with ascent 20 and descent 5 gives a baseline at 15 + 7.5 - 0.5 = 22.
    // Horizontally the advance width is centred.
    qreal baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2 - 0.5;
    painter.setFont(used);
    painter.setPen(colour);
    painter.drawText(QPointF(box.center().x() - width / 2, baseline), text);
}

// States are 0 for rest, 1 for hover and 2 for pressed. State 3 also counts as hovered, and as
// latched only for the latch style. The primary style draws its own disc and returns; all other
// styles share the rules below.
void paint_button(QPainter& painter, ControlDesign const& control, QRectF box, int state, Style const& style)
{
    auto const& colours = style.palette;
    bool hovered = state == 1 || state == 3;
    bool pressed = state == 2;
    bool latched = state == 3 && control.style == "latch";
    QColor ink = colours["text"];
    if (control.style == "primary") {
        qreal side = std::min(box.width(), box.height());
        QRectF circle(box.center().x() - side / 2 + 0.5, box.center().y() - side / 2 + 0.5, side - 1, side - 1);
        QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
        QColor start = colours["accent"];
        QColor end = colours["accent-end"];
        if (hovered) {
            start = start.lighter(112);
            end = end.lighter(112);
        } else if (pressed) {
            start = start.darker(115);
            end = end.darker(115);
        }
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, end);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(circle);
        // The icon gets the middle 60 percent of the disc. A 40-pixel side gives a 39-pixel disc,
        // and an icon box of 23 pixels after 8 is taken from each edge.
        QRectF icon = circle.adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
        if (pressed)
            icon.translate(0, 0.5);
        draw_icon(painter, control.icon, icon, colours["on-accent"]);
        return;
    }
    // Priority is latched, then pressed, then hovered. At rest the background stays transparent
    // and no shape is drawn.
    QColor background = Qt::transparent;
    if (latched)
        background = with_alpha(colours["accent"], 48);
    else if (pressed)
        background = colours["press"];
    else if (hovered)
        background = colours["hover"];
    // The system-style close button ignores the palette when hovered or pressed and uses fixed
    // reds with white ink.
    if (control.style == "system" && control.icon == "close" && (hovered || pressed)) {
        background = pressed ? QColor("#C73A3F") : QColor("#E5484D");
        ink = Qt::white;
    } else if (control.style == "system" || control.style == "text") {
        ink = hovered || pressed ? colours["text"] : colours["dim"];
    }
    if (latched)
        ink = colours["accent"];
    if (background.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        // Half the shorter side makes the background a pill, or a circle in a square box.
        qreal radius = std::min(box.height(), box.width()) / 2.0;
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    if (!control.text.isEmpty()) {
        // A first character at or above U+1100 counts as hangul here. It takes the main font at
        // 11.5 (11 after truncation) with no spacing; other text takes the label font at 10 with
        // 0.6 spacing.
        bool hangul = control.text.front().unicode() >= 0x1100;
        QFont used = font(hangul ? style.info.font : style.info.label_font, hangul ? 11.5 : 10, QFont::Bold);
        used.setLetterSpacing(QFont::AbsoluteSpacing, hangul ? 0 : 0.6);
        centred_text(painter, box.translated(0, pressed ? 0.5 : 0), control.text, used, ink);
        return;
    }
    // System buttons inset the icon by 18 percent of the height on each side, others by 12
    // percent: a 30-pixel box gives 5.4 or 3.6.
    qreal inset = control.style == "system" ? box.height() * 0.18 : box.height() * 0.12;
    QRectF icon = box.adjusted(inset, inset, -inset, -inset);
    if (pressed)
        icon.translate(0, 0.5);
    draw_icon(painter, control.icon, icon, ink);
}

void paint_indicator(QPainter& painter, ControlDesign const& control, QRectF box, int state, Style const& style)
{
    auto const& colours = style.palette;
    // With labels, state indexes the label to show; without them, it indexes icons. In both cases
    // state must be a valid index into that list.
    if (!control.labels.empty()) {
        bool on = state > 0;
        QColor ink = on ? colours["accent"] : colours["dim"];
        QRectF pill = box.adjusted(1, 1.5, -1, -1.5);
        painter.setPen(QPen(with_alpha(ink, on ? 200 : 110), 1));
        painter.setBrush(on ? with_alpha(colours["accent"], 30) : Qt::transparent);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        QFont used = font(style.info.label_font, 8.5, QFont::Bold);
        used.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        centred_text(painter, pill, control.labels[static_cast<std::size_t>(state)], used, ink);
        return;
    }
    auto const& icon = control.icons[static_cast<std::size_t>(state)];
    bool off = icon.ends_with("-off");
    bool alert = icon == "speaker-muted";
    // Names ending in -off take the faint colour, speaker-muted takes a fixed red, any other
    // nonzero state takes accent, and state 0 takes text.
    QColor ink = off ? colours["faint"] : alert ? QColor("#E5484D") : state > 0 ? colours["accent"] : colours["text"];
    qreal side = std::min(box.width(), box.height());
    draw_icon(painter, icon, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), ink);
}

void paint_slider_back(QPainter& painter, QRectF box, Style const& style)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.palette["track"]);
    // Square ends: any part of the track must look like any other, as the thumb's patch is
    // taken from the track's start.
    if (box.width() >= box.height())
        painter.drawRect(QRectF(box.left(), box.center().y() - 2, box.width(), 4));
    else
        painter.drawRect(QRectF(box.center().x() - 2, box.top(), 4, box.height()));
}

void paint_slider_thumb(QPainter& painter, QRectF box, int state, Style const& style)
{
    auto const& colours = style.palette;
    // Kept two pixels under the shorter side so the hover halo, one pixel larger all round, still
    // fits.
    qreal side = std::min(box.width(), box.height()) - 2;
    QRectF circle(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    if (state == 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(with_alpha(colours["accent"], 60));
        painter.drawEllipse(circle.adjusted(-1, -1, 1, 1));
    }
    // When pressed (2) the thumb is filled with accent, and a pen width of 0 is Qt's one-pixel
    // cosmetic pen. Other states draw a 2.2-pixel accent ring around the thumb colour.
    painter.setPen(QPen(colours["accent"], state == 2 ? 0 : 2.2));
    painter.setBrush(state == 2 ? colours["accent"] : colours["thumb"]);
    painter.drawEllipse(circle.adjusted(1.2, 1.2, -1.2, -1.2));
    if (state == 2) {
        painter.setBrush(colours["thumb"]);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(circle.center(), side * 0.18, side * 0.18);
    }
}

void paint_spectrum(QPainter& painter, ControlDesign const& control, QRectF box, int state, Style const& style)
{
    auto const& colours = style.palette;
    QLinearGradient lit(box.topLeft(), box.bottomLeft());
    lit.setColorAt(0, colours["lit-top"]);
    lit.setColorAt(1, colours["lit-bottom"]);
    painter.setPen(Qt::NoPen);
    for (int bar = 0; bar < control.bars; ++bar) {
        // Bars step by bar_width plus gap from the left edge; bars decides how many are drawn, not
        // the box width.
        QRectF rect(box.left() + bar * (control.bar_width + control.gap), box.top(), control.bar_width, box.height());
        if (state == 0) {
            // Unlit: faint segments, one per row.
            painter.setBrush(colours["unlit"]);
            // std::max keeps a rows value of 0 from dividing by zero, and the loop then draws
            // nothing. A height of 20 with 5 rows gives 4-pixel rows, each drawing a 3-pixel
            // segment below a 1-pixel gap.
            qreal row_height = box.height() / std::max(1, control.rows);
            for (int row = 0; row < control.rows; ++row)
                painter.drawRect(QRectF(rect.left(), rect.top() + row * row_height + 1, rect.width(), row_height - 1));
        } else {
            // The gradient spans the full box, so every lit bar shows the same colour at the same
            // height.
            painter.setBrush(lit);
            painter.drawRect(rect);
        }
    }
}

void paint_grip(QPainter& painter, QRectF box, int state, Style const& style)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(state == 1 ? style.palette["text"] : style.palette["faint"]);
    // Two columns by three rows of dots, 5 pixels apart around the centre.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            painter.drawEllipse(QPointF(box.center().x() - 2.5 + column * 5, box.center().y() - 5 + row * 5), 1.3, 1.3);
}

void paint_decor(QPainter& painter, Decor const& decor, QRect placed, Style const& style)
{
    auto const& colours = style.palette;
    QRectF box(placed);
    if (decor.kind == "logo") {
        draw_icon(painter, "logo", box, colours["accent"]);
    } else if (decor.kind == "panel" || decor.kind == "list") {
        // A list gets a one-pixel panel-edge outline; a panel is fill only. The half-pixel inset
        // puts that line on pixel centres.
        painter.setPen(decor.kind == "list" ? QPen(colours["panel-edge"], 1) : Qt::NoPen);
        painter.setBrush(decor.kind == "list" ? colours["list"] : colours["panel"]);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), decor.radius, decor.radius);
    } else if (decor.kind == "label") {
        QFont used = font(style.info.label_font, 9, QFont::Bold);
        painter.setFont(used);
        painter.setPen(colours["dim"]);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, decor.text);
    } else if (decor.kind == "title") {
        bool hangul = !decor.text.isEmpty() && decor.text.front().unicode() >= 0x1100;
        QFont used = font(hangul ? style.info.font : style.info.label_font, hangul ? 13 : 11, QFont::Bold);
        used.setLetterSpacing(QFont::AbsoluteSpacing, hangul ? 0 : 1.0);
        painter.setFont(used);
        painter.setPen(colours["text"]);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, decor.text);
    }
}

} // namespace

QPainterPath card_outline(WindowDesign const& window)
{
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, window.width, window.height), window.radius, window.radius);
    return card;
}

void paint_face(QPainter& painter, WindowDesign const& window, Style const& style)
{
    auto const& colours = style.palette;
    int const width = window.width;
    int const height = window.height;
    painter.save();
    // Magenta goes first, so the corners left outside the rounded card keep it.
    painter.fillRect(QRect(0, 0, width, height), QColor(255, 0, 255));
    QPainterPath const card = card_outline(window);
    QLinearGradient surface(0, 0, 0, height);
    surface.setColorAt(0, colours["card-top"]);
    surface.setColorAt(1, colours["card-bottom"]);
    // The card is filled unantialiased, so each edge pixel is pure card or pure magenta.
    // Antialiasing is turned on only after the clip, for the border and decor.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(card, surface);
    painter.setClipPath(card);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(QPen(colours["border"], 1.5));
    painter.setBrush(Qt::NoBrush);
    // A 1.5-pixel pen centred 0.75 pixels in puts the border's outer edge on the card edge, and
    // the radius shrinks by 0.75 to follow the corner. For width 300 the rectangle spans 0.75 to
    // 299.25.
    painter.drawRoundedRect(QRectF(0.75, 0.75, width - 1.5, height - 1.5), window.radius - 0.75, window.radius - 0.75);
    for (auto const& decor : window.decor)
        paint_decor(painter, decor, window.placed(decor.rect), style);
    painter.restore();
}

// slider-thumb is always masked; any other look is masked only when its control sets masked.
bool is_masked_look(ControlDesign const& control)
{
    return control.look == "slider-thumb" || control.masked;
}

void paint_control(QPainter& painter, ControlDesign const& control, QRect placed, int state, Style const& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QRectF box(placed);
    auto const& colours = style.palette;
    // Looks are matched by exact name; a look not listed here paints nothing.
    if (control.look == "button") {
        paint_button(painter, control, box, state, style);
    } else if (control.look == "indicator") {
        paint_indicator(painter, control, box, state, style);
    } else if (control.look == "slider-back") {
        paint_slider_back(painter, box, style);
    } else if (control.look == "slider-thumb") {
        paint_slider_thumb(painter, box, state, style);
    } else if (control.look == "digits" || control.look == "separator" || control.look == "sign") {
        // For digits the state is the digit itself, so state 7 draws "7". The sign look draws
        // U+2212, the minus sign.
        QString text = control.look == "digits" ? QString::number(state)
            : control.look == "separator"       ? QStringLiteral(":")
                                                : QString(QChar(0x2212));
        glyph(painter, box, text, font(style.info.digits_font, control.size, QFont::ExtraBold), colours["text"]);
    } else if (control.look == "spectrum") {
        paint_spectrum(painter, control, box, state, style);
    } else if (control.look == "grip") {
        paint_grip(painter, box, state, style);
    }
    painter.restore();
}

} // namespace velmora::skins
