/*
 * Renders the skins' logo in the light accent colour into transparent square PNGs laid out as the
 * hicolor icon theme expects, one per size from 16 to 256 pixels. It stops at the first size that
 * cannot be written and reports that path.
 */
#include "skins/generator/app_icon.h"

#include "skins/generator/icons.h"

#include <QImage>
#include <QPainter>

namespace velmora::skins {

std::expected<void, std::string> write_app_icons(std::filesystem::path const& root)
{
    // The light skin's accent, the colour of the logo on the player's own face.
    QColor const accent("#5A67F2");
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        {
            QPainter painter(&icon);
            painter.setRenderHint(QPainter::Antialiasing, true);
            draw_icon(painter, "logo", QRectF(0, 0, size, size), accent);
        }
        std::string const name = std::to_string(size) + "x" + std::to_string(size);
        auto const folder = root / "hicolor" / name / "apps";
        std::error_code error;
        // A failure to create the folder is not reported here; the save that follows then fails
        // and gives the error.
        std::filesystem::create_directories(folder, error);
        auto const path = folder / "velmora.png";
        if (!icon.save(QString::fromStdString(path.string()), "PNG"))
            return std::unexpected("cannot write " + path.string());
    }
    return {};
}

} // namespace velmora::skins
