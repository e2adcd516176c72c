#pragma once
// The skin description (skins/design.xml) as the generator reads it: skins, palettes and
// windows with their decoration and controls.

#include <QColor>
#include <QRect>
#include <QString>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velmora::skins {

struct Palette {
    std::string name;
    std::map<std::string, QColor> colours;
    QColor operator[](std::string const& key) const;
};

struct SkinEntry {
    std::string file; // package file name
    std::string palette; // palette name
    std::string name;
    std::string comment;
};

struct SkinInfoTexts {
    std::string version;
    std::string author;
    std::string homepage;
    std::string email;
    QString font;
    QString digits_font;
    QString label_font;
};

struct Decor {
    std::string kind; // logo, panel, label, title, list
    QRect rect; // as written: x may be negative (from the right edge), a negative width an inset
    int radius { 0 };
    QString text;
};

struct ControlDesign {
    std::string name;
    std::string section; // without "//"
    QRect rect; // as written: x may be negative (from the right edge)
    std::string look;
    std::string icon;
    std::string style { "plain" };
    QString text;
    std::vector<std::string> icons; // indicator states
    std::vector<QString> labels; // indicator states as labels
    std::string tooltip;
    int size { 0 }; // digits: glyph size
    bool masked { false };
    int bars { 0 }, bar_width { 0 }, gap { 0 }, rows { 0 };

    int image_count() const;
};

struct WindowDesign {
    std::string name;
    std::string folder;
    std::string file; // section file name inside the folder
    bool stretch { false };
    bool styles_only { false };
    int width { 0 }; // fixed windows: the size; stretch windows: the minimum width
    int height { 0 };
    int left { 0 }, tile { 0 }, right { 0 };
    int radius { 0 };
    std::vector<Decor> decor;
    std::vector<std::string> sections; // in document order
    std::vector<ControlDesign> controls;
    bool has_text_style { false };
    int text_height { 0 };
    int text_weight { 400 };

    // The control's rectangle at the window's design width (negative x counted from the right).
    QRect placed(ControlDesign const&) const;
    QRect placed(QRect) const;
    std::string section_path() const { return "/" + folder + "/" + file; }
};

struct SkinDesign {
    std::vector<SkinEntry> skins;
    SkinInfoTexts info;
    std::vector<Palette> palettes;
    std::vector<WindowDesign> windows;

    Palette const* palette(std::string const& name) const;
};

std::expected<SkinDesign, std::string> load_design(std::filesystem::path const&);

} // namespace velmora::skins
