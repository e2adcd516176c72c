/*
 * Renders one window design into skin bitmaps and its section file. The constructor paints the
 * face at 1x and 2x, turns everything outside the card outline into magenta and aligns the 2x mask
 * to the 1x one. build paints each control state onto a copy of that face, packs the pieces into a
 * parts sheet or into files of their own, records where each image sits in the 1x file, and passes
 * those records to write_section_file. at_rest paints the same face and controls in the skin's
 * paint order as a reference picture.
 */
#include "skins/generator/window_builder.h"

#include "platform/gui/dib.h"

#include <QPainter>
#include <pugixml.hpp>

namespace velmora::skins {
namespace {

constexpr QRgb magenta = 0xFFFF00FF;

std::string lower(std::string text)
{
    // The cast to unsigned char keeps bytes above 0x7F out of the negative range that std::tolower
    // does not accept.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string colour_ref(QColor colour)
{
    // Packs the colour with red in the low byte: red 1, green 2, blue 3 gives 1 + 512 + 196608 =
    // 197121.
    return std::to_string(colour.red() | colour.green() << 8 | colour.blue() << 16);
}

// Every pixel outside the card's outline becomes pure magenta: an edge blended with the mask
// colour would stay inside the window's shape as a pink fringe.
void cut_to_card(QImage& face, WindowDesign const& window, int scale)
{
    // The outline is filled into its own transparent image at the face's scale, so that any pixel
    // the path leaves with zero alpha counts as outside; pixels it covers only partly keep the
    // face colour.
    QImage card(face.size(), QImage::Format_ARGB32);
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.scale(scale, scale);
    painter.fillPath(card_outline(window), Qt::white);
    painter.end();
    for (int y = 0; y < face.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(face.scanLine(y));
        auto const* inside = reinterpret_cast<QRgb const*>(card.constScanLine(y));
        for (int x = 0; x < face.width(); ++x)
            if (qAlpha(inside[x]) == 0)
                line[x] = magenta;
    }
}

QImage render_face(WindowDesign const& window, Style const& style, int scale)
{
    // The face is opaque RGB32, so it has no alpha channel and the mask colour alone carries the
    // window's shape.
    QImage face(window.width * scale, window.height * scale, QImage::Format_RGB32);
    QPainter painter(&face);
    painter.scale(scale, scale);
    paint_face(painter, window, style);
    // A spectrum's unlit bars belong to the face: the window shows them before the first song
    // as the spectrum shows them between songs.
    for (auto const& control : window.controls)
        if (control.look == "spectrum")
            paint_control(painter, control, window.placed(control), 0, style);
    painter.end();
    // The cut comes last, so that anything painted past the outline is overwritten with magenta
    // too.
    cut_to_card(face, window, scale);
    return face;
}

char const* state_label(ControlDesign const& control, int state)
{
    // The state indexes these arrays directly, so a button's state must be below 4, and a slider
    // part's state must be below 3.
    static char const* const button[] = { "normal", "over", "down", "press" };
    static char const* const slider[] = { "normal", "over", "down" };
    if (control.look == "button")
        return button[state];
    if (control.look == "slider-thumb" || control.look == "slider-back")
        return slider[state];
    return "normal";
}

// Looks whose controls own a whole bitmap file rather than a row of the window's parts sheet.
bool owns_file(ControlDesign const& control)
{
    return control.look == "face" || control.look == "stretch" || control.look == "strip" || control.look == "spectrum";
}

} // namespace

void align_mask(QImage const& one, QImage& two)
{
    for (int y = 0; y < two.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(two.scanLine(y));
        // Each 2x pixel lies in the 1x pixel at half its coordinates: 2x pixel (5, 3) reads 1x
        // pixel (2, 1).
        auto const* parent = reinterpret_cast<QRgb const*>(one.constScanLine(y / 2));
        for (int x = 0; x < two.width(); ++x) {
            // Alpha is forced to 0xFF before comparing, so a pixel matches magenta on its colour
            // alone.
            QRgb above = parent[x / 2] | 0xFF000000;
            if (above == magenta)
                line[x] = magenta;
            else if ((line[x] | 0xFF000000) == magenta)
                line[x] = above;
        }
    }
}

std::expected<void, std::string> save_bmp(QImage const& image, std::filesystem::path const& path)
{
    auto dib = platform::Dib::create(image.width(), image.height(), 24);
    // The conversion guarantees the 32-bit layout that the scanline reads below assume, whatever
    // format the caller passed.
    QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        auto const* line = reinterpret_cast<QRgb const*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            dib.set_pixel(x, y, platform::rgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
    }
    std::filesystem::create_directories(path.parent_path());
    return dib.save(path);
}

WindowBuilder::WindowBuilder(WindowDesign const& window, Style const& style, std::filesystem::path skin_root)
    : m_window(window)
    , m_style(style)
    , m_folder(std::move(skin_root) / window.folder)
{
    // A window with only styles gets no faces, and m_face and m_face_2x stay null images.
    if (window.styles_only)
        return;
    m_face = render_face(window, style, 1);
    m_face_2x = render_face(window, style, 2);
    // This must follow both renders, because it rewrites the 2x face from the finished 1x one.
    align_mask(m_face, m_face_2x);
}

QImage WindowBuilder::paint_piece(ControlDesign const& control, int state, int scale) const
{
    // Pieces are painted where they stand on the whole face and cut out afterwards: gradients
    // and soft edges then come out exactly as on the window painted in one go.
    QRect placed = m_window.placed(control);
    // The cut is the placed rectangle in scaled pixels: placed (10, 20, 16, 8) at scale 2 gives
    // (20, 40, 32, 16).
    QRect cut(placed.topLeft() * scale, placed.size() * scale);
    QImage canvas = face(scale).copy();
    QPainter painter(&canvas);
    painter.scale(scale, scale);
    // A thumb is cut out over its track, so that its soft edge blends with what it moves on.
    if (control.look == "slider-thumb") {
        std::string back_name = control.name;
        // The track is found by name, with the last "THUMB" replaced by "BACK", so a thumb's name
        // must contain "THUMB"; every control bearing the track's name is painted beneath the
        // thumb.
        back_name.replace(back_name.rfind("THUMB"), 5, "BACK");
        for (auto const& other : m_window.controls)
            if (other.name == back_name)
                paint_control(painter, other, m_window.placed(other), 0, m_style);
    }
    paint_control(painter, control, placed, state, m_style);
    painter.end();
    QImage image = canvas.copy(cut);
    // For a masked look, the control is painted again alone on a transparent image, so its
    // coverage can be known apart from the face below. Pixels it leaves uncovered become magenta,
    // and the face shows through them in the skin.
    if (is_masked_look(control)) {
        QImage coverage(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        coverage.fill(Qt::transparent);
        QPainter ink(&coverage);
        ink.scale(scale, scale);
        paint_control(ink, control, placed, state, m_style);
        ink.end();
        QImage cut_coverage = coverage.copy(cut);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            auto const* alpha = reinterpret_cast<QRgb const*>(cut_coverage.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(alpha[x]) == 0)
                    line[x] = magenta;
        }
    }
    return image;
}

WindowBuilder::Piece WindowBuilder::piece(ControlDesign const& control, int state) const
{
    // The 1x and 2x pieces are painted separately at each scale, not scaled from one another.
    return { paint_piece(control, state, 1), paint_piece(control, state, 2) };
}

std::expected<void, std::string> WindowBuilder::write_bitmap(
    std::string const& name, QImage const& one, QImage const& two) const
{
    // The 1x file is written first; if it fails, the 2x file is not attempted.
    if (auto saved = save_bmp(one, m_folder / (name + ".bmp")); !saved)
        return saved;
    return save_bmp(two, m_folder / (name + "@2x.bmp"));
}

std::expected<void, std::string> WindowBuilder::build()
{
    std::filesystem::create_directories(m_folder);
    // Image paths are relative to the skin root, as in "/main/parts.bmp".
    std::string folder = "/" + m_window.folder + "/";
    // One list of image records per control, kept in the same order as m_window.controls, so
    // write_section_file can pair the two by index.
    std::vector<std::vector<ImageRecord>> records(m_window.controls.size());

    // The parts sheet: one row per control, its states side by side.
    struct Row {
        std::size_t control;
        std::vector<Piece> pieces;
    };
    std::vector<Row> rows;
    int sheet_width = 0;
    int sheet_height = 0;
    for (std::size_t index = 0; index < m_window.controls.size(); ++index) {
        auto const& control = m_window.controls[index];
        if (owns_file(control))
            continue;
        Row row { index, {} };
        QRect placed = m_window.placed(control);
        for (int state = 0; state < control.image_count(); ++state) {
            row.pieces.push_back(piece(control, state));
            // States sit side by side on the control's row. A 20x10 control with four states,
            // reached when the sheet is 30 high, gets sources at (0, 30), (20, 30), (40, 30) and
            // (60, 30). This widens the sheet to at least 80 and makes it 40 high.
            records[index].push_back(
                { folder + "parts.bmp", QRect(state * placed.width(), sheet_height, placed.width(), placed.height()),
                    state_label(control, state), is_masked_look(control) });
        }
        sheet_width = std::max(sheet_width, placed.width() * control.image_count());
        sheet_height += placed.height();
        rows.push_back(std::move(row));
    }
    if (!rows.empty()) {
        QImage sheet(sheet_width, sheet_height, QImage::Format_RGB32);
        QImage sheet_2x(sheet_width * 2, sheet_height * 2, QImage::Format_RGB32);
        // Magenta fill makes the unused space right of shorter rows part of the mask rather than
        // leftover garbage.
        sheet.fill(magenta);
        sheet_2x.fill(magenta);
        QPainter one(&sheet);
        QPainter two(&sheet_2x);
        for (auto const& row : rows)
            for (std::size_t state = 0; state < row.pieces.size(); ++state) {
                // Positions come from the 1x records; the 2x sheet doubles them.
                QPoint at = records[row.control][state].source.topLeft();
                one.drawImage(at, row.pieces[state].one);
                two.drawImage(at * 2, row.pieces[state].two);
            }
        one.end();
        two.end();
        if (auto written = write_bitmap("parts", sheet, sheet_2x); !written)
            return written;
    }

    // Controls that own their file.
    for (std::size_t index = 0; index < m_window.controls.size(); ++index) {
        auto const& control = m_window.controls[index];
        if (!owns_file(control))
            continue;
        QRect placed = m_window.placed(control);
        auto crop = [&](QRect area, int scale) {
            // Crops the face at the given scale, taking the area in 1x coordinates.
            return face(scale).copy(QRect(area.topLeft() * scale, area.size() * scale));
        };
        if (control.look == "face") {
            if (auto written = write_bitmap("face", m_face, m_face_2x); !written)
                return written;
            records[index].push_back({ folder + "face.bmp", QRect(0, 0, m_window.width, m_window.height), "normal" });
        } else if (control.look == "stretch") {
            int widths[] = { m_window.left, m_window.tile, m_window.right };
            // The left and right columns are taken from the window's two edges and the tile just
            // after the left column. With left 10, tile 4, right 12 and width 200, the starts are
            // 0, 10 and 188; back.bmp is 26 wide, with records at x 0, 10 and 14.
            int starts[] = { 0, m_window.left, m_window.width - m_window.right };
            QImage one(m_window.left + m_window.tile + m_window.right, m_window.height, QImage::Format_RGB32);
            QImage two(one.width() * 2, one.height() * 2, QImage::Format_RGB32);
            QPainter p1(&one);
            QPainter p2(&two);
            int x = 0;
            for (int part = 0; part < 3; ++part) {
                QRect area(starts[part], 0, widths[part], m_window.height);
                p1.drawImage(QPoint(x, 0), crop(area, 1));
                p2.drawImage(QPoint(x * 2, 0), crop(area, 2));
                records[index].push_back({ folder + "back.bmp", QRect(x, 0, widths[part], m_window.height), "normal" });
                x += widths[part];
            }
            p1.end();
            p2.end();
            if (auto written = write_bitmap("back", one, two); !written)
                return written;
        } else if (control.look == "strip") {
            // The strip's whole bitmap is its background, stretched by repeating the middle column.
            QRect area(placed.left(), placed.top(), 48, placed.height());
            std::string name = lower(control.name);
            if (auto written = write_bitmap(name, crop(area, 1), crop(area, 2)); !written)
                return written;
            records[index].push_back({ folder + name + ".bmp", QRect(0, 0, area.width(), area.height()), "normal" });
        } else if (control.look == "spectrum") {
            // Background at (0, 0), the lit bars beside it.
            QImage one(placed.width() * 2, placed.height(), QImage::Format_RGB32);
            QImage two(placed.width() * 4, placed.height() * 2, QImage::Format_RGB32);
            for (int state = 0; state < 2; ++state) {
                Piece part = piece(control, state);
                // Each temporary QPainter ends at the end of its statement, so both images are
                // finished before write_bitmap reads them.
                QPainter(&one).drawImage(QPoint(state * placed.width(), 0), part.one);
                QPainter(&two).drawImage(QPoint(state * placed.width() * 2, 0), part.two);
                records[index].push_back({ folder + "spectrum.bmp",
                    QRect(state * placed.width(), 0, placed.width(), placed.height()), state == 0 ? "normal" : "lit" });
            }
            if (auto written = write_bitmap("spectrum", one, two); !written)
                return written;
        }
    }
    // Records were appended in state order per control, which fixes the image ids numbered in
    // write_section_file.
    return write_section_file(records);
}

std::expected<void, std::string> WindowBuilder::write_section_file(
    std::vector<std::vector<ImageRecord>> const& records) const
{
    pugi::xml_document document;
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    auto root = document.append_child("Window");
    root.append_attribute("name") = m_window.name.c_str();
    // Elements follow the order of m_window.sections, and controls follow their design order
    // within each. A control whose section is not listed gets no element.
    for (auto const& section : m_window.sections) {
        auto element = root.append_child(section.c_str());
        for (std::size_t index = 0; index < m_window.controls.size(); ++index) {
            auto const& control = m_window.controls[index];
            if (control.section != section)
                continue;
            auto node = element.append_child("Control");
            node.append_attribute("name") = control.name.c_str();
            // A face or stretch control is written as covering the whole window from (0, 0),
            // whatever its own rect says.
            bool own_size = control.look == "face" || control.look == "stretch";
            node.append_attribute("xpos") = own_size ? 0 : control.rect.x();
            node.append_attribute("ypos") = own_size ? 0 : control.rect.y();
            node.append_attribute("width") = own_size ? m_window.width : control.rect.width();
            node.append_attribute("height") = own_size ? m_window.height : control.rect.height();
            // A negative x marks a control anchored from the right edge, except the listed looks,
            // which keep their negative x without the flag.
            bool anchored = control.rect.x() < 0 && control.look != "digits" && control.look != "separator"
                && control.look != "sign" && control.look != "spectrum";
            if (anchored)
                node.append_attribute("isvariable") = 1;
            if (!control.tooltip.empty())
                node.append_attribute("tooltip") = control.tooltip.c_str();
            if (control.look == "spectrum") {
                node.append_attribute("thumbwidth") = control.bar_width;
                // The bar height divides the control height among the rows: a height of 30 with 5
                // rows gives 6. std::max keeps zero rows from dividing by zero.
                node.append_attribute("thumbheight") = control.rect.height() / std::max(1, control.rows);
                node.append_attribute("distance") = control.gap;
                node.append_attribute("widthcount") = control.bars;
                node.append_attribute("heightcount") = control.rows;
                node.append_attribute("startoffset") = 0;
            }
            int state = 0;
            for (auto const& record : records[index]) {
                auto image = node.append_child("Image");
                // Ids count up per control from 0, as in "PLAY_0", "PLAY_1".
                image.append_attribute("id") = (control.name + "_" + std::to_string(state++)).c_str();
                image.append_attribute("path") = record.path.c_str();
                image.append_attribute("state") = record.state.c_str();
                image.append_attribute("x") = record.source.x();
                image.append_attribute("y") = record.source.y();
                image.append_attribute("img_width") = record.source.width();
                image.append_attribute("img_height") = record.source.height();
                if (record.masked)
                    image.append_attribute("mask_rgb") = "16711935";
            }
        }
    }
    if (m_window.has_text_style) {
        auto const& colours = m_style.palette;
        auto font = root.append_child("MainInfo").append_child("Font");
        font.append_attribute("name") = m_style.info.font.toStdString().c_str();
        font.append_attribute("height") = m_window.text_height;
        font.append_attribute("weight") = m_window.text_weight;
        font.append_attribute("Bgcolor") = colour_ref(colours["panel"]).c_str();
        font.append_attribute("Fgcolor") = colour_ref(colours["text"]).c_str();
        font.append_attribute("FontNmcolor") = colour_ref(colours["text"]).c_str();
        font.append_attribute("FontHighcolor") = colour_ref(colours["accent"]).c_str();
        font.append_attribute("FontPlaycolor") = colour_ref(colours["accent-end"]).c_str();
        font.append_attribute("write") = 1;
    }
    // The folder is created again here, so the section file can be written even when build has not
    // run.
    std::filesystem::create_directories(m_folder);
    auto path = m_folder / m_window.file;
    if (!document.save_file(path.c_str(), "  ", pugi::format_default, pugi::encoding_utf8))
        return std::unexpected("cannot write " + path.string());
    return {};
}

bool WindowBuilder::drawn_at_rest(ControlDesign const& control) const
{
    // Only controls in these four sections are part of the picture at rest.
    if (control.section != "Controls" && control.section != "Menu" && control.section != "Status"
        && control.section != "Slider")
        return false;
    // A stopped player hides PAUSE behind PLAY and keeps the seek thumb away until a song plays.
    if (control.name == "PAUSE") {
        // PAUSE is left out only when a PLAY stands at its very top-left; a PAUSE placed elsewhere
        // is still drawn.
        for (auto const& other : m_window.controls)
            if (other.name == "PLAY" && other.rect.topLeft() == control.rect.topLeft())
                return false;
    }
    return !(m_window.name == "MAIN" && control.name == "PLAYBAR_THUMB");
}

QImage WindowBuilder::at_rest(int scale) const
{
    // Painted on the same kind of image as the pieces, so that blending rounds the same way.
    QImage picture = face(scale).copy();
    QPainter painter(&picture);
    painter.scale(scale, scale);
    // Paint order of a skinned window: buttons, indicators, then slider backs before thumbs.
    auto paint = [&](auto&& wanted) {
        for (auto const& control : m_window.controls)
            if (drawn_at_rest(control) && wanted(control))
                paint_control(painter, control, m_window.placed(control), 0, m_style);
    };
    paint([](ControlDesign const& c) { return c.section == "Controls" || c.section == "Menu"; });
    paint([](ControlDesign const& c) { return c.section == "Status"; });
    paint([](ControlDesign const& c) { return c.look == "slider-back"; });
    paint([](ControlDesign const& c) { return c.look == "slider-thumb"; });
    painter.end();
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    // The shape is always read from the 1x face, at coordinates divided by the scale, so both
    // scales clear the same window outline.
    QImage const& shape = m_face;
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        auto const* parent = reinterpret_cast<QRgb const*>(shape.constScanLine(y / scale));
        for (int x = 0; x < picture.width(); ++x)
            if ((parent[x / scale] | 0xFF000000) == magenta)
                line[x] = 0;
    }
    return picture;
}

} // namespace velmora::skins
