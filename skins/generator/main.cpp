// velmora-skin-painter: draws the default skins from skins/design.xml at build time.
//
//   velmora-skin-painter DESIGN.xml WORK_DIR PACKAGE_DIR
//   velmora-skin-painter --app-icons ICON_DIR     the program's icon in the hicolor sizes
//
// For each skin of the description it writes the unpacked skin to WORK_DIR/<skin>/, its
// package to PACKAGE_DIR/<skin file>, and the reference pictures of its windows at rest to
// WORK_DIR/expected/<skin>/<WINDOW>.png and <WINDOW>@2x.png.

#include "skins/generator/app_icon.h"
#include "skins/generator/design.h"
#include "skins/generator/package.h"
#include "skins/generator/window_builder.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <pugixml.hpp>
#include <string_view>

namespace velmora::skins {
namespace {

std::expected<void, std::string> write_description(
    SkinDesign const& design, SkinEntry const& skin, std::filesystem::path const& root)
{
    pugi::xml_document document;
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    auto dudive = document.append_child("DUDIVE");
    dudive.append_attribute("Version") = "1.0";
    auto info = dudive.append_child("Info");
    auto text = [&](char const* name, std::string const& value) { info.append_child(name).text() = value.c_str(); };
    text("Name", skin.name);
    text("Version", design.info.version);
    text("Comment", skin.comment);
    text("Author", design.info.author);
    text("Homepage", design.info.homepage);
    text("Email", design.info.email);
    text("CharImage", "");
    // Names the screenshot.bmp that build_skin writes for the MAIN window.
    text("Screenshot", "/screenshot.bmp");
    auto children = dudive.append_child("ChildList");
    for (auto const& window : design.windows) {
        auto include = children.append_child("Include");
        include.append_attribute("name") = window.name.c_str();
        include.append_attribute("file") = window.section_path().c_str();
    }
    auto path = root / "dudive.xml";
    // Saved as UTF-8 with a two-space indent; a failed write becomes the error string.
    if (!document.save_file(path.c_str(), "  ", pugi::format_default, pugi::encoding_utf8))
        return std::unexpected("cannot write " + path.string());
    return {};
}

// Order matters: the folder is emptied, the window files and pictures are written, then the
// description, and only then is the folder packed, so the package holds all of them.
std::expected<void, std::string> build_skin(SkinDesign const& design, SkinEntry const& skin,
    std::filesystem::path const& work, std::filesystem::path const& packages)
{
    std::string stem = std::filesystem::path(skin.file).stem().string();
    auto root = work / stem;
    // Emptying the folder first keeps files left by an earlier run out of the package.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    // Style holds only references, so design must outlive every builder made below.
    Style style { design.info, *design.palette(skin.palette) };
    auto expected = work / "expected" / stem;
    std::filesystem::create_directories(expected);
    for (auto const& window : design.windows) {
        WindowBuilder builder(window, style, root);
        if (auto built = builder.build(); !built)
            return built;
        // A styles_only window still has its files built, but gets no reference pictures.
        if (window.styles_only)
            continue;
        for (int scale : { 1, 2 }) {
            auto name = window.name + (scale == 2 ? "@2x.png" : ".png");
            if (!builder.at_rest(scale).save(QString::fromStdString((expected / name).string())))
                return std::unexpected("cannot write " + (expected / name).string());
        }
        if (window.name == "MAIN") {
            QImage screenshot = builder.at_rest(1);
            // The RGB32 copy has no alpha, so the window's transparent pixels come out magenta in
            // the bitmap.
            QImage opaque(screenshot.size(), QImage::Format_RGB32);
            opaque.fill(QColor(255, 0, 255));
            QPainter(&opaque).drawImage(0, 0, screenshot);
            if (auto saved = save_bmp(opaque, root / "screenshot.bmp"); !saved)
                return saved;
        }
    }
    if (auto written = write_description(design, skin, root); !written)
        return written;
    return pack_folder(root, packages / skin.file);
}

} // namespace
} // namespace velmora::skins

int main(int argc, char** argv)
{
    // The icon mode is checked first because it takes one argument fewer.
    if (argc == 3 && std::string_view(argv[1]) == "--app-icons") {
        // Set before the QGuiApplication is created, so Qt can paint and load fonts without a
        // display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication application(argc, argv);
        if (auto written = velmora::skins::write_app_icons(argv[2]); !written) {
            std::fprintf(stderr, "velmora-skin-painter: %s\n", written.error().c_str());
            return 1;
        }
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr,
            "usage: velmora-skin-painter DESIGN.xml WORK_DIR PACKAGE_DIR\n"
            "       velmora-skin-painter --app-icons ICON_DIR\n");
        // Exits with 2 for bad usage and 1 for any load or build failure.
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    auto design = velmora::skins::load_design(argv[1]);
    if (!design) {
        std::fprintf(stderr, "velmora-skin-painter: %s\n", design.error().c_str());
        return 1;
    }
    // Stops at the first skin that fails and names its file.
    for (auto const& skin : design->skins) {
        if (auto built = velmora::skins::build_skin(*design, skin, argv[2], argv[3]); !built) {
            std::fprintf(stderr, "velmora-skin-painter: %s: %s\n", skin.file.c_str(), built.error().c_str());
            return 1;
        }
    }
    return 0;
}
