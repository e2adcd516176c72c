/*
 * Draws one window section of a skin into an off-screen image, either as a stopped player shows it
 * or, for the main window, as if a song played. render_at_rest reads the section's controls
 * through a SkinSectionLoader and builds the WindowFace for the asked width. It then lays out the
 * anchored groups, sets the play/pause pair and the seek thumb, and paints the face, buttons,
 * indicators, slider tracks and thumbs in that order. When playing, paint_playing adds the time
 * and rate displays, the info strip and a spectrum frame on top. Last, every pixel outside the
 * window's region is cleared, and the loader's problems go out with the image.
 */
#include "player/skin/skin_renderer.h"

#include "platform/gui/window_ops.h"
#include "player/skin/button_set.h"
#include "player/skin/digit_display.h"
#include "player/skin/marquee_text.h"
#include "player/skin/skin_section_loader.h"
#include "player/skin/slider_track.h"
#include "player/skin/spectrum_view.h"
#include "player/skin/toggle_pair.h"
#include "player/skin/window_face.h"
#include "player/skin/window_sections.h"

#include <QPainter>
#include <array>
#include <cmath>

namespace velmora::skin {
namespace {

// The displays a playing main window draws by its own updates, drawn once.
void paint_playing(platform::DrawingSurface& surface, SkinControlList& list, SkinDescription const& description,
    SkinSectionLoader& loader, PlayingState const& playing, int client_width)
{
    // The MAIN control is handed to all three digit displays as their background.
    auto* background = list.find("MAIN");
    DigitDisplay time;
    time.setup({ .digits = list.find("TIME_BIG"),
        .background = background,
        .separator = list.find("TIME_BIG_SP"),
        .sign = list.find("TIME_BIG_REMAIN"),
        .digit_count = 4 });
    time.draw_time(surface, playing.position_seconds, false, client_width);
    DigitDisplay bitrate;
    bitrate.setup({ .digits = list.find("KBPS"), .background = background, .digit_count = 3 });
    bitrate.draw_number(surface, playing.bitrate);
    DigitDisplay sample_rate;
    sample_rate.setup({ .digits = list.find("KHZ"), .background = background, .digit_count = 2 });
    sample_rate.draw_number(surface, playing.sample_rate_khz);

    // The strip is drawn only when TEXT_INFO exists and its current image has a bitmap; otherwise
    // the frame has no text line.
    auto* strip_control = list.find("TEXT_INFO");
    auto const* strip_image = strip_control ? strip_control->current_image() : nullptr;
    if (strip_image && strip_image->bitmap) {
        SkinTextStyle style;
        // Without a MAIN section file, or without a //MainInfo section, the style keeps its
        // defaults: height 8, weight 400, every colour 0.
        if (auto file = description.find_section_file("MAIN"))
            loader.load_text_style(*file, "//MainInfo", style);
        MarqueeText strip;
        strip.set_font(make_font(style.font_face, style.height, style.weight), style.normal_color);
        strip.set_background(strip_image->bitmap.get(), strip_control->rect(), client_width * 2, surface.pixel_ratio());
        strip.set_text(playing.text, 0, 0);
        strip.tick(surface);
    }

    // A frame of the spectrum, of a sound whose energy falls with frequency and comes and
    // goes along it.
    std::array<float, spectrum_value_count> values {};
    for (std::size_t bin = 0; bin < values.size(); ++bin) {
        // Bin 0 gives octave 0 and sin 0, so 0.7 × 0.25 = 0.175. Bin 1 gives octave 1 and |sin 3|
        // ≈ 0.141, so 0.35 × (0.25 + 0.106) ≈ 0.125. The 1/(1+bin) factor makes the bars fall, and
        // the sine term makes them rise and fall along the way.
        double const octave = std::log2(1.0 + bin);
        values[bin] = static_cast<float>(0.7 / (1.0 + bin) * (0.25 + 0.75 * std::abs(std::sin(octave * 3.0))));
    }
    SpectrumView spectrum;
    spectrum.setup(list, surface.pixel_ratio());
    spectrum.draw_frame(surface, values, client_width);
}

} // namespace

std::expected<Rendering, std::string> render_at_rest(
    SkinDescription const& description, std::string_view window, RenderOptions const& options)
{
    auto file = description.find_section_file(window);
    if (!file)
        return std::unexpected("the skin names no file for the window " + std::string(window));
    // @2x bitmaps are looked for only when the asked pixel ratio is above 1.
    SkinSectionLoader loader(options.theme, options.values, options.pixel_ratio > 1.0);
    SkinControlList list;
    if (auto loaded = loader.load_sections(*file, list, sections_of(window)); !loaded)
        return std::unexpected(loaded.error());
    WindowFace face = WindowFace::from(list, options.width);
    // A face of zero or negative size would give an empty image, so it is refused like a missing
    // background.
    if (!face.is_set() || face.size().width <= 0 || face.size().height <= 0)
        return std::unexpected("the window " + std::string(window) + " has no background to draw");

    // At rest: anchored controls placed for the width, PLAY standing for the pair, and the
    // main window's seek thumb away until a song plays.
    platform::Size size = face.size();
    // Anchored controls must take their place for this size before anything is painted.
    for (std::string_view group : { "Controls", "Status", "Slider", "Menu" })
        list.relayout(group, size.width, size.height);
    TogglePair pair;
    pair.setup(list);
    // A playing state asked for any other window is ignored, so that window draws at rest.
    bool playing = options.playing && window == "MAIN";
    pair.show_for(playing);
    if (window == "MAIN") {
        auto* back = list.find("PLAYBAR_BACK");
        auto* thumb = list.find("PLAYBAR_THUMB");
        SliderTrack seek;
        // The thumb is placed only when both track parts exist. When not playing, or when the
        // track back is missing, the thumb is hidden instead.
        if (playing && back && thumb) {
            seek.setup(*back, *thumb, options.playing->length_seconds);
            Rect place = seek.thumb_rect_for(options.playing->position_seconds);
            thumb->move_to(place.left, place.top);
        } else if (thumb) {
            thumb->hide();
        }
    }

    Rendering rendering;
    rendering.region = face.region();
    rendering.problems = loader.problems();
    // The image holds the logical size times the ratio, truncated. For example, 275 × 116 at ratio
    // 1.5 gives 412 × 174. Setting the device pixel ratio lets all drawing below use logical
    // coordinates.
    qreal ratio = options.pixel_ratio;
    rendering.image
        = QImage(static_cast<int>(size.width * ratio), static_cast<int>(size.height * ratio), QImage::Format_ARGB32);
    rendering.image.setDevicePixelRatio(ratio);
    // Starting from transparent keeps any pixel the face leaves untouched see-through.
    rendering.image.fill(Qt::transparent);
    {
        // The painter is scoped so that it ends before the clearing painter opens, since a QImage
        // accepts only one active painter at a time.
        QPainter painter(&rendering.image);
        platform::DrawingSurface surface(painter);
        face.paint(surface);
        ButtonSet(list, { "Controls", "Menu" }).paint(surface);
        auto stereo = [](SkinControl const& control) { return control.name == "STEREO"; };
        // STEREO is held back until after the sliders and drawn with frame 1 while playing. The
        // other Status indicators always show frame 0.
        for (auto const& control : list)
            if (control->group == "Status" && !stereo(*control))
                draw_indicator(surface, *control, 0);
        for (auto const& control : list)
            if (control->group == "Slider" && !control->name.ends_with("THUMB"))
                draw_control(surface, *control, control->state);
        // Thumbs are drawn after every track so that they lie on top.
        for (auto const& control : list)
            if (control->group == "Slider" && control->name.ends_with("THUMB"))
                draw_control_sprite(surface, *control);
        for (auto const& control : list)
            if (control->group == "Status" && stereo(*control))
                draw_indicator(surface, *control, playing ? 1 : 0);
        if (playing)
            paint_playing(surface, list, description, loader, *options.playing, size.width);
    }
    // Outside the shape the desktop shows through.
    QPainter clear(&rendering.image);
    // In Clear mode, whatever is filled becomes fully transparent, so the fill colour does not
    // matter; only the clip decides which pixels are cleared.
    clear.setCompositionMode(QPainter::CompositionMode_Clear);
    // The region is in logical coordinates, like the rectangle it is cut from.
    QRegion outside = QRegion(0, 0, size.width, size.height) - platform::to_qregion(rendering.region);
    clear.setClipRegion(outside);
    clear.fillRect(QRect(0, 0, size.width, size.height), Qt::transparent);
    clear.end();
    return rendering;
}

} // namespace velmora::skin
