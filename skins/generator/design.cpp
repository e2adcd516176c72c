/*
 * Reads the XML skin design into a SkinDesign: skins, an Info record, named palettes and windows
 * with decorations, sections of controls and an optional text style. load_design parses with
 * pugixml and fills the structures in document order. It then checks that there is at least one
 * skin and one window and that every skin's palette exists. Missing attributes read as empty
 * strings, 0 or false. WindowDesign::placed later resolves negative coordinates against the window
 * width, and palette lookups give magenta for unknown keys.
 */
#include "skins/generator/design.h"

#include <pugixml.hpp>
#include <sstream>

namespace velmora::skins {
namespace {

// Empty parts are dropped, so "a,,b," gives {"a","b"} and an empty attribute gives no items;
// blanks around commas are kept.
std::vector<std::string> split(std::string const& text)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ','))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// Used for texts shown to the user, so non-ASCII characters survive; names and keys stay
// std::string.
QString qtext(pugi::xml_attribute attribute)
{
    return QString::fromUtf8(attribute.value());
}

// Missing coordinates read as 0; a negative x or w is kept here and resolved later by
// WindowDesign::placed.
QRect read_rect(pugi::xml_node node)
{
    return QRect(node.attribute("x").as_int(), node.attribute("y").as_int(), node.attribute("w").as_int(),
        node.attribute("h").as_int());
}

ControlDesign read_control(pugi::xml_node node, std::string const& section)
{
    ControlDesign control;
    control.name = node.attribute("name").value();
    control.section = section;
    control.rect = read_rect(node);
    control.look = node.attribute("look").value();
    control.icon = node.attribute("icon").value();
    // The style is set only when the attribute exists, so otherwise the field keeps its default
    // value.
    if (auto style = node.attribute("style"))
        control.style = style.value();
    control.text = qtext(node.attribute("text"));
    control.icons = split(node.attribute("icons").value());
    for (auto const& label : split(node.attribute("labels").value()))
        control.labels.push_back(QString::fromStdString(label));
    control.tooltip = node.attribute("tooltip").value();
    control.size = node.attribute("size").as_int();
    control.masked = node.attribute("masked").as_bool();
    control.bars = node.attribute("bars").as_int();
    control.bar_width = node.attribute("bar").as_int();
    control.gap = node.attribute("gap").as_int();
    control.rows = node.attribute("rows").as_int();
    return control;
}

} // namespace

// An unknown colour key gives magenta, so a missing palette entry shows plainly in the rendered
// skin instead of failing.
QColor Palette::operator[](std::string const& key) const
{
    auto found = colours.find(key);
    return found == colours.end() ? QColor(Qt::magenta) : found->second;
}

// The number of images a control of this look needs. An indicator has one per icon or, without
// icons, one per label; an unknown look needs one.
int ControlDesign::image_count() const
{
    if (look == "button")
        return 4;
    if (look == "indicator")
        return static_cast<int>(icons.empty() ? labels.size() : icons.size());
    if (look == "slider-back" || look == "slider-thumb")
        return 3;
    if (look == "digits")
        return 10;
    if (look == "spectrum" || look == "grip")
        return 2;
    if (look == "stretch")
        return 3;
    return 1;
}

QRect WindowDesign::placed(ControlDesign const& control) const
{
    return placed(control.rect);
}

QRect WindowDesign::placed(QRect rect) const
{
    // A negative x counts from the right edge: with width 300, x = -40 becomes 260.
    if (rect.x() < 0)
        rect.moveLeft(width + rect.x());
    // x is resolved first, so the width uses the moved x: width 300, x -40, w -20 gives 300 - 20 -
    // 260 = 20, ending 20 pixels before the edge.
    if (rect.width() < 0)
        rect.setWidth(width + rect.width() - rect.x());
    return rect;
}

Palette const* SkinDesign::palette(std::string const& name) const
{
    // A linear search where the first palette of that name wins; null when there is none, which
    // load_design turns into an error.
    for (auto const& palette : palettes)
        if (palette.name == name)
            return &palette;
    return nullptr;
}

std::expected<SkinDesign, std::string> load_design(std::filesystem::path const& path)
{
    pugi::xml_document document;
    auto result = document.load_file(path.c_str());
    if (!result)
        return std::unexpected(path.string() + ": " + result.description());
    // A missing SkinDesign root yields a null node with no children, so such a file fails the "no
    // skins or no windows" check below.
    auto root = document.child("SkinDesign");
    SkinDesign design;
    for (auto skin : root.children("Skin"))
        design.skins.push_back({ skin.attribute("file").value(), skin.attribute("palette").value(),
            skin.attribute("name").value(), skin.attribute("comment").value() });
    auto info = root.child("Info");
    design.info = { info.attribute("version").value(), info.attribute("author").value(),
        info.attribute("homepage").value(), info.attribute("email").value(), qtext(info.attribute("font")),
        qtext(info.attribute("digits-font")), qtext(info.attribute("label-font")) };
    for (auto node : root.children("Palette")) {
        Palette palette;
        palette.name = node.attribute("name").value();
        // Every attribute but name is a colour key; an unparsable value gives an invalid QColor,
        // not an error.
        for (auto attribute : node.attributes())
            if (std::string(attribute.name()) != "name")
                palette.colours[attribute.name()] = QColor(attribute.value());
        design.palettes.push_back(std::move(palette));
    }
    for (auto node : root.children("Window")) {
        WindowDesign window;
        window.name = node.attribute("name").value();
        window.folder = node.attribute("folder").value();
        // Without file, the window's file is its folder name plus ".xml", e.g. folder "main" gives
        // "main.xml".
        window.file = node.attribute("file") ? node.attribute("file").value() : window.folder + ".xml";
        window.styles_only = node.attribute("styles-only").as_bool();
        window.height = node.attribute("height").as_int();
        window.radius = node.attribute("radius").as_int();
        window.left = node.attribute("left").as_int();
        window.tile = node.attribute("tile").as_int();
        window.right = node.attribute("right").as_int();
        // A positive tile makes the window stretchable; its width is then the minimum width,
        // otherwise the fixed width.
        window.stretch = window.tile > 0;
        window.width = window.stretch ? node.attribute("min-width").as_int() : node.attribute("width").as_int();
        for (auto decor : node.children("Decor"))
            window.decor.push_back({ decor.attribute("kind").value(), read_rect(decor),
                decor.attribute("radius").as_int(), qtext(decor.attribute("text")) });
        for (auto section : node.children("Section")) {
            std::string name = section.attribute("name").value();
            window.sections.push_back(name);
            // Any child element other than Repeat is read as one control, whatever its tag name.
            for (auto child : section.children()) {
                if (std::string(child.name()) == "Repeat") {
                    // Repeat expands into count controls built from its own attributes. The first
                    // "{}" in the name becomes the index and each copy moves step pixels right:
                    // name "eq{}" with step 12 gives eq0 at x and eq1 at x + 12. A count of 0 or
                    // none gives no controls.
                    for (int i = 0; i < child.attribute("count").as_int(); ++i) {
                        ControlDesign control = read_control(child, name);
                        auto brace = control.name.find("{}");
                        if (brace != std::string::npos)
                            control.name.replace(brace, 2, std::to_string(i));
                        control.rect.moveLeft(control.rect.x() + i * child.attribute("step").as_int());
                        window.controls.push_back(std::move(control));
                    }
                } else {
                    window.controls.push_back(read_control(child, name));
                }
            }
        }
        if (auto style = node.child("TextStyle")) {
            window.has_text_style = true;
            window.text_height = style.attribute("height").as_int();
            // The weight defaults to 400 when the attribute is missing; the height defaults to 0.
            window.text_weight = style.attribute("weight").as_int(400);
        }
        design.windows.push_back(std::move(window));
    }
    // The checks run only after everything is read, so the first unknown palette, in skin order,
    // is the one reported.
    if (design.skins.empty() || design.windows.empty())
        return std::unexpected(path.string() + ": no skins or no windows described");
    for (auto const& skin : design.skins)
        if (!design.palette(skin.palette))
            return std::unexpected(path.string() + ": skin " + skin.file + " names an unknown palette " + skin.palette);
    return design;
}

} // namespace velmora::skins
