/*
 * Builds a panel's look from the installed skin, or falls back to a plain look. installed() finds
 * the unpacked skin folder and the stored theme. from() then loads the panel window's sections
 * into the control list, reads the "//MainInfo" text style and builds the face from those
 * controls. Both paths end in finish(). finish() relies on whether a face was set: it drops
 * controls if none was, re-lays out edge-anchored groups, picks the list rectangle and makes the
 * font. area_of reads the loaded controls, style_of rereads the kept skin folder, and paint_face
 * draws either the face or the flat plain background.
 */
#include "modules/panel/panel_skin.h"

#include "common/codepage.h"
#include "common/profile.h"
#include "common/program_directory.h"
#include "common/registry.h"
#include "common/trace.h"
#include "platform/core/module.h"
#include "platform/gui/window_ops.h"
#include "player/skin/marquee_text.h"
#include "player/skin/skin_section_loader.h"
#include "player/skin/theme.h"
#include "player/skin/window_sections.h"

#include <QPainter>
#include <charconv>

namespace velmora::panel {

namespace {

// The plain look: the default skin's light palette.
constexpr platform::ColorRef plain_background = platform::rgb(0xED, 0xEF, 0xF4);
constexpr platform::ColorRef plain_list = platform::rgb(0xFF, 0xFF, 0xFF);
constexpr platform::ColorRef plain_text = platform::rgb(0x1F, 0x24, 0x33);
constexpr platform::ColorRef plain_highlight = platform::rgb(0x5A, 0x67, 0xF2);
constexpr platform::ColorRef plain_playing = platform::rgb(0x7B, 0x5C, 0xF0);
// Gap in pixels around the list rectangle, both in the plain look and in a skinned face that has
// no list control.
constexpr int plain_margin = 8;

// Text style used whenever no face is set; its height of 13 matches the font fallback in finish.
skin::SkinTextStyle plain_style()
{
    skin::SkinTextStyle style;
    style.background_color = plain_list;
    style.normal_color = plain_text;
    style.highlight_color = plain_highlight;
    style.playing_color = plain_playing;
    style.height = 13;
    return style;
}

} // namespace

QString qt_text(std::string_view text)
{
    // Texts are in the active code page while fromStdString reads UTF-8, so anything other than a
    // UTF-8 code page is converted first.
    return QString::fromStdString(
        common::active_code_page() == common::CodePage::Utf8 ? std::string(text) : common::to_utf8(text));
}

QColor qt_color(platform::ColorRef color, int alpha)
{
    return QColor(platform::red_of(color), platform::green_of(color), platform::blue_of(color), alpha);
}

PanelSkin::PanelSkin(PanelLook look)
    : m_look(look)
    , m_controls(std::make_unique<skin::SkinControlList>())
{
    // A fresh object has no face, so finish clears the controls and takes the plain style and
    // plain list area.
    finish();
}

std::string PanelSkin::installed_folder()
{
    std::string folder;
    // The player keeps the unpacker loaded; loading it again only asks where it unpacked.
    if (auto unpacker
        = platform::Module::load(common::program_directory() / platform::module_file_name("VlmrSkin.dll"))) {
        // If the module doesn't load, lacks GetSkinDir, or that answers null, the folder stays
        // empty, which installed() treats as no skin.
        if (auto* skin_dir = unpacker->function<char const*()>("GetSkinDir"))
            if (char const* text = skin_dir())
                folder = text;
    }
    return folder;
}

int PanelSkin::stored_theme()
{
    common::RegistryStore const registry;
    auto const text = registry.read(skin::color_theme_value);
    int theme = skin::theme_none;
    // A missing value or one not starting with digits gives theme_none; from_chars reads a leading
    // number, so a stored "3x" counts as theme 3.
    if (!text || std::from_chars(text->data(), text->data() + text->size(), theme).ec != std::errc {})
        return skin::theme_none;
    return theme;
}

PanelSkin PanelSkin::installed(PanelLook look)
{
    std::string const folder = installed_folder();
    skin::SkinDescription description;
    if (folder.empty() || !description.load(folder)) {
        common::trace("%.*s: no skin description in \"%s\"; the plain look is used\r\n",
            static_cast<int>(look.trace_name.size()), look.trace_name.data(), folder.c_str());
        return PanelSkin(look);
    }
    return from(look, description, stored_theme());
}

PanelSkin PanelSkin::from(PanelLook look, skin::SkinDescription const& description, int theme)
{
    // Starting from the plain look gives a control list to load into; the fields set below decide
    // what finish does.
    PanelSkin made(look);
    made.m_theme = theme;
    made.m_description_folder = description.folder();
    if (auto const section_file = description.find_section_file(look.window)) {
        common::RegistryStore const registry;
        auto const theme_file = common::ProfileFile::load(common::program_directory() / skin::theme_file_name);
        // The theme values are kept on the object so that style_of can load other windows' styles
        // in the same theme later.
        made.m_theme_values = skin::theme_values(theme, theme_file, registry);
        // Double-density pictures only where a screen would show them: they cost four times the pixels.
        skin::SkinSectionLoader loader(theme, made.m_theme_values, platform::screen_pixel_ratio() > 1.0);
        // A failed load is only traced; whatever controls it did load still go on to build the
        // face.
        if (auto loaded = loader.load_sections(*section_file, *made.m_controls, skin::sections_of(look.window));
            !loaded)
            common::trace("%.*s: %s\r\n", static_cast<int>(look.trace_name.size()), look.trace_name.data(),
                loaded.error().c_str());
        loader.load_text_style(*section_file, "//MainInfo", made.m_style);
        made.m_face = skin::WindowFace::from(*made.m_controls);
    }
    // Theme and skin folder are still kept here, but without a face finish discards the controls
    // and style.
    if (!made.m_face.is_set())
        common::trace("%.*s: the skin has no \"%.*s\" window; the plain look is used\r\n",
            static_cast<int>(look.trace_name.size()), look.trace_name.data(), static_cast<int>(look.window.size()),
            look.window.data());
    // finish must come after the face is set, because each of its choices depends on skinned().
    made.finish();
    return made;
}

void PanelSkin::finish()
{
    // Controls from a partial load are dropped so area_of answers none, and the plain style
    // replaces anything "//MainInfo" gave.
    if (!skinned()) {
        m_controls->clear();
        m_style = plain_style();
    }
    // Controls anchored to the right or bottom edge are placed for the face's size.
    for (std::string_view group : { "Controls", "InfoText", "Status", "Slider" })
        m_controls->relayout(group, size().width, size().height);
    // Three cases are handled. A shown list control wins. Otherwise a skinned face gets margins
    // plus room above and below: a 300 by 400 face gives a list at (8, 32) of 284 by 328. The
    // plain look uses plain margins: 200 by 300 gives (8, 8) of 184 by 284.
    if (auto const list = area_of(m_look.list_control))
        m_list_area = *list;
    else if (skinned())
        m_list_area = platform::Rect::from_size(
            plain_margin, plain_margin + 24, size().width - 2 * plain_margin, size().height - 2 * plain_margin - 56);
    else
        m_list_area = platform::Rect::from_size(plain_margin, plain_margin, m_look.plain_size.width - 2 * plain_margin,
            m_look.plain_size.height - 2 * plain_margin);
    // A style without a positive height gets 13.
    m_font = skin::make_font(m_style.font_face, m_style.height > 0 ? m_style.height : 13, m_style.weight);
}

std::optional<platform::Rect> PanelSkin::area_of(std::string_view control) const
{
    // An empty name, as PanelLook allows for list_control, means the panel names no control.
    if (control.empty())
        return std::nullopt;
    auto const* found = m_controls->find(control);
    // A hidden or zero-sized control counts as absent, so finish falls back to the margin
    // rectangle.
    if (!found || found->is_hidden() || found->width <= 0 || found->height <= 0)
        return std::nullopt;
    return found->rect();
}

skin::SkinTextStyle PanelSkin::style_of(std::string_view window) const
{
    // The description is reloaded from the kept folder on every call; any failure answers this
    // window's own style.
    if (!skinned() || m_description_folder.empty())
        return m_style;
    skin::SkinDescription description;
    if (!description.load(m_description_folder))
        return m_style;
    auto const section_file = description.find_section_file(window);
    if (!section_file)
        return m_style;
    // Starting from this window's style keeps its values for any field the other window's
    // "//MainInfo" leaves unset.
    skin::SkinTextStyle style = m_style;
    // Only a text style is read here, so the double-density choice made for pictures in from()
    // does not matter.
    skin::SkinSectionLoader loader(m_theme, m_theme_values, false);
    loader.load_text_style(*section_file, "//MainInfo", style);
    return style;
}

void PanelSkin::paint_face(platform::DrawingSurface& surface) const
{
    if (skinned()) {
        m_face.paint(surface);
        return;
    }
    // The whole plain size is filled first, then the list area on top in the style's background
    // colour.
    surface.fill(platform::Rect::from_size(0, 0, m_look.plain_size.width, m_look.plain_size.height), plain_background);
    surface.fill(m_list_area, m_style.background_color);
}

} // namespace velmora::panel
