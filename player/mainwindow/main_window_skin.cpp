// The main window's skin: applying it at start-up, reading the sections it needs later, and
// painting.

#include "common/messages.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/window_ops.h"
#include "player/mainwindow/main_window.h"
#include "player/skin/skin_section_loader.h"
#include "player/skin/skin_text_style.h"
#include "player/skin/theme.h"
#include "player/skin/window_face.h"

namespace velmora::mainwindow {

namespace {

constexpr int volume_cells = 255;
constexpr std::string_view main_section = "MAIN";
constexpr std::string_view text_info_section = "TEXT_INFO";

} // namespace

bool MainWindow::apply_start_up_skin(skin::SkinUnpacker& unpacker)
{
    auto const& texts = *m_parts.texts;
    auto const resolved = skin::resolve_skin_file(std::nullopt, *m_parts.registry, m_parts.program_directory);
    if (resolved.path.empty() || !unpacker.unpack(resolved.path)) {
        message_box(texts.text(TextSkinCannotOpen), texts.text(TextCaption), platform::MbOk | platform::MbIconError);
        return false;
    }
    if (auto loaded = m_description.load(unpacker.skin_dir()); !loaded)
        message_box(texts.text(TextSkinDescriptionFailed), texts.text(TextCaption), platform::MbOk | platform::MbIconError);
    m_section_file = m_description.find_section_file(main_section).value_or(std::string());

    auto const theme_file = common::ProfileFile::load(m_parts.program_directory / skin::theme_file_name);
    m_theme = skin::validated_theme(m_parts.settings->color_theme.value_or(skin::theme_none),
        static_cast<int>(skin::predefined_themes(theme_file).size()));
    m_theme_values = skin::theme_values(m_theme, theme_file, *m_parts.registry);

    // The background, indicators and sliders now; the other sections when first needed.
    m_controls = std::make_unique<SkinControlList>();
    m_buttons = std::make_unique<skin::ButtonSet>(*m_controls, std::initializer_list<std::string_view> { "Controls", "Menu" });
    m_read.clear();
    read_sections({ "//Background", "//Status", "//Slider" });

    // A first start has no strip font yet: it comes from the skin's "//MainInfo".
    if (!m_parts.info->find(text_info_section, "font") && !m_section_file.empty()) {
        skin::SkinTextStyle style;
        skin::SkinSectionLoader(m_theme, m_theme_values).load_text_style(m_section_file, "//MainInfo", style);
        skin::write_text_style(style, *m_parts.info);
    }

    auto* background = find(main_section);
    auto const* face = background ? background->image(0) : nullptr;
    if (face && face->img_width > 0 && face->img_height > 0) {
        auto const top_left = platform::window_rect(m_handle).top_left();
        platform::move_window(m_handle, Rect::from_size(top_left.x, top_left.y, face->img_width, face->img_height));
        platform::set_window_region(m_handle, skin::WindowRegionBuilder::region_of(*face, face->mask_color), true);
    }
    if (auto* back = find("VOL_BACK"); back && find("VOL_THUMB")) {
        m_volume.setup(*back, *find("VOL_THUMB"), volume_cells);
        place_thumb(m_volume, *find("VOL_THUMB"), m_parts.settings->volume - 1);
    }
    if (auto* thumb = find("PLAYBAR_THUMB"))
        thumb->hide();
    m_seek.clear();
    m_strip_ready = false;
    m_skinned = true;
    m_parts.registry->write(skin::skin_file_value, resolved.name);
    platform::invalidate_window(m_handle);
    return true;
}

// Reads the sections not read yet into the control list.
void MainWindow::read_sections(std::initializer_list<std::string_view> sections)
{
    std::vector<std::string_view> wanted;
    for (auto section : sections)
        if (m_read.insert(std::string(section)).second)
            wanted.push_back(section);
    if (wanted.empty() || m_section_file.empty())
        return;
    skin::SkinSectionLoader loader(m_theme, m_theme_values, platform::screen_pixel_ratio() > 1.0);
    std::size_t const before = m_controls->size();
    loader.load_sections(m_section_file, *m_controls, wanted);
    auto const size = platform::client_size(m_handle);
    for (auto section : wanted)
        m_controls->relayout(section.substr(2), size.width, size.height);
    for (std::size_t index = before; index < m_controls->size(); ++index)
        if ((*m_controls)[index].name == "PLAY" || (*m_controls)[index].name == "PAUSE") {
            m_pair.setup(*m_controls, m_pair.pause_visible());
            break;
        }
    set_up_displays();
}

// "//Controls" and "//Menu" hold what the paint shows and the pointer hits.
void MainWindow::ensure_controls()
{
    if (m_skinned)
        read_sections({ "//Controls", "//Menu" });
}

// Playback needs the displays, the strip and the spectrum.
void MainWindow::ensure_playback_sections()
{
    if (m_skinned)
        read_sections({ "//Vis", "//InfoText", "//Time" });
}

void MainWindow::set_up_displays()
{
    auto* background = find(main_section);
    if (auto* digits = find("TIME_BIG"); digits && !m_time.is_set())
        m_time.setup({ .digits = digits, .background = background, .separator = find("TIME_BIG_SP"),
            .sign = find("TIME_BIG_REMAIN"), .digit_count = 4 });
    if (auto* digits = find("KBPS"); digits && !m_bitrate.is_set())
        m_bitrate.setup({ .digits = digits, .background = background, .digit_count = 3 });
    if (auto* digits = find("KHZ"); digits && !m_sample_rate.is_set())
        m_sample_rate.setup({ .digits = digits, .background = background, .digit_count = 2 });
}

// The strip is made on first use: its font from Info.ini, its background from the skin.
void MainWindow::set_up_strip()
{
    if (m_strip_ready)
        return;
    ensure_playback_sections();
    auto* control = find("TEXT_INFO");
    auto const* image = control ? control->current_image() : nullptr;
    if (!image || !image->bitmap)
        return;
    m_strip.set_font(*m_parts.info, text_info_section);
    m_strip.set_background(image->bitmap.get(), control->rect(), platform::screen_size().width,
        platform::window_pixel_ratio(m_handle));
    m_strip_ready = true;
}

SkinControl* MainWindow::back_of(Slider slider) const
{
    return find(slider == Slider::Seek ? "PLAYBAR_BACK" : "VOL_BACK");
}

SkinControl* MainWindow::thumb_of(Slider slider) const
{
    return find(slider == Slider::Seek ? "PLAYBAR_THUMB" : "VOL_THUMB");
}

void MainWindow::paint(platform::DrawingSurface& surface)
{
    if (!m_skinned)
        return;
    ensure_controls();
    if (auto* background = find(main_section))
        skin::draw_control(surface, *background, 0);
    m_buttons->paint(surface);
    if (auto* repeat = find("REPEAT"))
        skin::draw_indicator(surface, *repeat, m_parts.settings->repeat);
    if (auto* shuffle = find("SHUFFLE"))
        skin::draw_indicator(surface, *shuffle, m_parts.settings->shuffle ? 1 : 0);
    if (auto* mute = find("VOL_MUTE"))
        skin::draw_indicator(surface, *mute, m_parts.settings->mute ? 1 : 0);
    paint_sliders(surface);
    if (auto* stereo = find("STEREO"))
        skin::draw_indicator(surface, *stereo, std::max(m_channels - 1, 0));
    paint_displays(surface);
}

void MainWindow::paint_sliders(platform::DrawingSurface& surface)
{
    auto* seek_back = back_of(Slider::Seek);
    auto* volume_back = back_of(Slider::Volume);
    if (!seek_back || !volume_back)
        return;
    skin::draw_control(surface, *seek_back, seek_back->state);
    skin::draw_control(surface, *volume_back, volume_back->state);
    for (auto slider : { Slider::Seek, Slider::Volume })
        if (auto* thumb = thumb_of(slider))
            skin::draw_control_sprite(surface, *thumb);
}

// The displays draw themselves when their values change; a full repaint shows their last
// values again, and the strip where it stands.
void MainWindow::paint_displays(platform::DrawingSurface& surface)
{
    int const width = platform::client_size(m_handle).width;
    if (m_shown_seconds_value && m_time.is_set())
        m_time.draw_time(surface, *m_shown_seconds_value, m_shows_remaining, width);
    if (m_shown_bitrate && m_bitrate.is_set())
        m_bitrate.draw_number(surface, *m_shown_bitrate);
    if (m_shown_sample_rate && m_sample_rate.is_set())
        m_sample_rate.draw_number(surface, *m_shown_sample_rate);
    draw_strip(surface);
}

// The strip as it stands, without moving it on.
void MainWindow::draw_strip(platform::DrawingSurface& surface)
{
    if (!m_strip_ready || m_strip.text_strip().isNull())
        return;
    Rect const area = m_strip.area();
    surface.draw_image(m_strip.text_strip(), Rect::from_size(m_strip.offset(), 0, area.width(), area.height()),
        area.top_left());
}

} // namespace velmora::mainwindow
