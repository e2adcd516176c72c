/*
 * Builds the panel's look from the player's current skin, or from fixed light colours when no
 * usable skin is found. installed() asks the skin unpacker module where it unpacked, loads that
 * description and reads the stored colour theme, then calls from(). from() loads the window's
 * sections into the control list, reads the "//MainInfo" text style and takes the face from the
 * controls. Every path ends in finish(), which fills the plain style when no face is set, lays out
 * edge-anchored controls for the final size, works out the list area and makes the font.
 */
#include "modules/PlayList/panel_skin.h"

#include "common/codepage.h"
#include "common/profile.h"
#include "common/program_directory.h"
#include "common/registry.h"
#include "common/trace.h"
#include "platform/core/module.h"
#include "player/skin/marquee_text.h"
#include "player/skin/skin_section_loader.h"
#include "player/skin/theme.h"
#include "player/skin/window_sections.h"

#include <QPainter>
#include <charconv>

namespace velmora::playlist {

namespace {

// The plain look: the default skin's light palette.
constexpr platform::ColorRef plain_background = platform::rgb(0xED, 0xEF, 0xF4);
constexpr platform::ColorRef plain_list = platform::rgb(0xFF, 0xFF, 0xFF);
constexpr platform::ColorRef plain_text = platform::rgb(0x1F, 0x24, 0x33);
constexpr platform::ColorRef plain_highlight = platform::rgb(0x5A, 0x67, 0xF2);
constexpr platform::ColorRef plain_playing = platform::rgb(0x7B, 0x5C, 0xF0);
constexpr int plain_margin = 8;

// A missing or unreadable value gives theme_none. from_chars accepts a number at the start and
// ignores any text after it, so "12abc" reads as 12.
int stored_theme(common::RegistryStore const& registry)
{
    auto const text = registry.read(skin::color_theme_value);
    int theme = skin::theme_none;
    if (!text || std::from_chars(text->data(), text->data() + text->size(), theme).ec != std::errc {})
        return skin::theme_none;
    return theme;
}

} // namespace

// A fresh object has no controls and no face, so finish() sets up the plain look.
PanelSkin::PanelSkin()
    : m_controls(std::make_unique<skin::SkinControlList>())
{
    finish();
}

PanelSkin PanelSkin::installed()
{
    auto const directory = common::program_directory();
    std::string folder;
    // The player keeps the unpacker loaded; loading it again only asks where it unpacked.
    if (auto unpacker = platform::Module::load(directory / platform::module_file_name("VlmrSkin.dll"))) {
        if (auto* skin_dir = unpacker->function<char const*()>("GetSkinDir"))
            if (char const* text = skin_dir())
                folder = text;
    }
    skin::SkinDescription description;
    if (folder.empty() || !description.load(folder)) {
        common::trace("PlayList: no skin description in \"%s\"; the plain look is used\r\n", folder.c_str());
        return PanelSkin {};
    }
    common::RegistryStore const registry;
    int const theme = stored_theme(registry);
    return from(description, theme);
}

PanelSkin PanelSkin::from(skin::SkinDescription const& description, int theme)
{
    // The object starts plain and gains a face only when the skin has this window. A failed
    // section load is traced, but the face is still built from whatever controls were loaded.
    PanelSkin made;
    auto const section_file = description.find_section_file(skin_window);
    if (section_file) {
        common::RegistryStore const registry;
        auto const theme_file = common::ProfileFile::load(common::program_directory() / skin::theme_file_name);
        skin::SkinSectionLoader loader(theme, skin::theme_values(theme, theme_file, registry), true);
        if (auto loaded = loader.load_sections(*section_file, *made.m_controls, skin::sections_of(skin_window));
            !loaded)
            common::trace("PlayList: %s\r\n", loaded.error().c_str());
        loader.load_text_style(*section_file, "//MainInfo", made.m_style);
        made.m_face = skin::WindowFace::from(*made.m_controls);
    }
    if (!made.m_face.is_set())
        common::trace("PlayList: the skin has no \"%s\" window; the plain look is used\r\n", skin_window);
    made.finish();
    return made;
}

void PanelSkin::finish()
{
    // The plain look uses the fixed colours with a 13-pixel text height. Any controls are cleared
    // so no skin buttons remain.
    if (!skinned()) {
        m_controls->clear();
        m_style = skin::SkinTextStyle {};
        m_style.background_color = plain_list;
        m_style.normal_color = plain_text;
        m_style.highlight_color = plain_highlight;
        m_style.playing_color = plain_playing;
        m_style.height = 13;
    }
    // Controls anchored to the right or bottom edge are placed for the face's size.
    for (std::string_view group : { "Controls", "InfoText", "Status", "Slider" })
        m_controls->relayout(group, size().width, size().height);
    // PL_LIST sets the list area only when it is shown and has a positive size. A skin without it
    // gets margins instead: on a 400 by 300 face that is (8, 32), 384 wide and 228 high. The plain
    // 420 by 300 look gives (8, 8), 404 by 284.
    if (auto const* list = m_controls->find("PL_LIST");
        list && !list->is_hidden() && list->width > 0 && list->height > 0)
        m_list_area = list->rect();
    else if (skinned())
        m_list_area = platform::Rect::from_size(
            plain_margin, plain_margin + 24, size().width - 2 * plain_margin, size().height - 2 * plain_margin - 56);
    else
        m_list_area = platform::Rect::from_size(
            plain_margin, plain_margin, plain_size.width - 2 * plain_margin, plain_size.height - 2 * plain_margin);
    // A style height of zero or less falls back to 13.
    m_font = skin::make_font(m_style.font_face, m_style.height > 0 ? m_style.height : 13, m_style.weight);
}

void PanelSkin::paint_face(platform::DrawingSurface& surface) const
{
    if (skinned()) {
        m_face.paint(surface);
        return;
    }
    // Fills the whole plain-size face, then the list area in the list's background colour.
    surface.fill(platform::Rect::from_size(0, 0, plain_size.width, plain_size.height), plain_background);
    surface.fill(m_list_area, m_style.background_color);
}

} // namespace velmora::playlist
