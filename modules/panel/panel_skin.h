#pragma once
// A panel's look: one window of the current skin (its face, its controls and its text style from
// "//MainInfo"), all in the colour theme. A skin without that window, or no skin at all, gives
// a plain look of the panel's own size, so a panel always works.

#include "player/skin/skin_control.h"
#include "player/skin/skin_description.h"
#include "player/skin/skin_text_style.h"
#include "player/skin/theme.h"
#include "player/skin/window_face.h"

#include <QFont>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::panel {

// What a panel asks of the skin.
struct PanelLook {
    std::string_view window; // "PLAYLIST", "EQ", "MLB_BASE"
    std::string_view list_control; // the control giving the list area ("PL_LIST"); may be empty
    platform::Size plain_size; // without a skin
    std::string_view trace_name; // "PlayList": how the panel names itself in the debug trace
};

class PanelSkin {
public:
    explicit PanelSkin(PanelLook = {}); // the plain look

    // The skin the player applied at start: the folder the skin unpacker names, in the colour
    // theme the registry keeps. The description is kept for the panel's other windows.
    static PanelSkin installed(PanelLook);
    // The skin the player hands over after a skin or theme change.
    static PanelSkin from(PanelLook, skin::SkinDescription const&, int theme);

    bool skinned() const { return m_face.is_set(); }
    skin::SkinControlList const& controls() const { return *m_controls; }
    skin::SkinControlList& controls() { return *m_controls; }
    skin::WindowFace const& face() const { return m_face; }
    platform::Size size() const { return skinned() ? m_face.size() : m_look.plain_size; }
    platform::Rect list_area() const { return m_list_area; }
    skin::SkinTextStyle const& style() const { return m_style; }
    QFont const& font() const { return m_font; }
    int theme() const { return m_theme; }

    // The rectangle of a control that is shown, or none.
    std::optional<platform::Rect> area_of(std::string_view control) const;
    // The text style of another window of the same skin ("MLB_LYRIC"), or this window's.
    skin::SkinTextStyle style_of(std::string_view window) const;

    // Paints the face; the plain look paints a flat background with the list framed.
    void paint_face(platform::DrawingSurface&) const;

    // The folder of the skin the player applied, empty when none was unpacked.
    static std::string installed_folder();
    // The colour theme the registry keeps, or none.
    static int stored_theme();

private:
    void finish();

    PanelLook m_look;
    std::unique_ptr<skin::SkinControlList> m_controls; // its address stays when the skin moves
    skin::WindowFace m_face;
    platform::Rect m_list_area;
    skin::SkinTextStyle m_style;
    QFont m_font;
    std::string m_description_folder; // the skin's folder, for the styles of other windows
    int m_theme { -1 };
    skin::ThemeValues m_theme_values;
};

// The skin's text in the panel's fonts, from a text of the active code page.
QString qt_text(std::string_view text);
QColor qt_color(platform::ColorRef, int alpha = 255);

} // namespace velmora::panel
