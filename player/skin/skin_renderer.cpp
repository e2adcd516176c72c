#include "player/skin/skin_renderer.h"

#include "platform/gui/window_ops.h"
#include "player/skin/button_set.h"
#include "player/skin/skin_section_loader.h"
#include "player/skin/toggle_pair.h"
#include "player/skin/window_face.h"
#include "player/skin/window_sections.h"

#include <QPainter>

namespace velmora::skin {

std::expected<Rendering, std::string> render_at_rest(SkinDescription const& description, std::string_view window,
    RenderOptions const& options)
{
    auto file = description.find_section_file(window);
    if (!file)
        return std::unexpected("the skin names no file for the window " + std::string(window));
    SkinSectionLoader loader(options.theme, options.values, options.pixel_ratio > 1.0);
    SkinControlList list;
    if (auto loaded = loader.load_sections(*file, list, sections_of(window)); !loaded)
        return std::unexpected(loaded.error());
    WindowFace face = WindowFace::from(list, options.width);
    if (!face.is_set() || face.size().width <= 0 || face.size().height <= 0)
        return std::unexpected("the window " + std::string(window) + " has no background to draw");

    // At rest: anchored controls placed for the width, PLAY standing for the pair, and the
    // main window's seek thumb away until a song plays.
    platform::Size size = face.size();
    for (std::string_view group : { "Controls", "Status", "Slider", "Menu" })
        list.relayout(group, size.width, size.height);
    TogglePair pair;
    pair.setup(list);
    if (window == "MAIN")
        if (auto* thumb = list.find("PLAYBAR_THUMB"))
            thumb->hide();

    Rendering rendering;
    rendering.region = face.region();
    rendering.problems = loader.problems();
    qreal ratio = options.pixel_ratio;
    rendering.image = QImage(static_cast<int>(size.width * ratio), static_cast<int>(size.height * ratio),
        QImage::Format_ARGB32);
    rendering.image.setDevicePixelRatio(ratio);
    rendering.image.fill(Qt::transparent);
    {
        QPainter painter(&rendering.image);
        platform::DrawingSurface surface(painter);
        face.paint(surface);
        ButtonSet(list, { "Controls", "Menu" }).paint(surface);
        auto stereo = [](SkinControl const& control) { return control.name == "STEREO"; };
        for (auto const& control : list)
            if (control->group == "Status" && !stereo(*control))
                draw_indicator(surface, *control, 0);
        for (auto const& control : list)
            if (control->group == "Slider" && !control->name.ends_with("THUMB"))
                draw_control(surface, *control, control->state);
        for (auto const& control : list)
            if (control->group == "Slider" && control->name.ends_with("THUMB"))
                draw_control_sprite(surface, *control);
        for (auto const& control : list)
            if (control->group == "Status" && stereo(*control))
                draw_indicator(surface, *control, 0);
    }
    // Outside the shape the desktop shows through.
    QPainter clear(&rendering.image);
    clear.setCompositionMode(QPainter::CompositionMode_Clear);
    QRegion outside = QRegion(0, 0, size.width, size.height) - platform::to_qregion(rendering.region);
    clear.setClipRegion(outside);
    clear.fillRect(QRect(0, 0, size.width, size.height), Qt::transparent);
    clear.end();
    return rendering;
}

} // namespace velmora::skin
