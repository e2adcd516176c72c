#pragma once
// The panel's look: the "PLAYLIST" window of the current skin (its face, its buttons PL_ADD,
// PL_REMOVE, PL_CLEAR and PL_CLOSE, the list area PL_LIST) and its text style from
// "//MainInfo", all in the colour theme. A skin without that window, or no skin at all, gives
// a plain look of the same size, so the panel always works.

#include "player/skin/skin_control.h"
#include "player/skin/skin_description.h"
#include "player/skin/skin_text_style.h"
#include "player/skin/window_face.h"

#include <QFont>
#include <memory>

namespace velmora::playlist {

inline constexpr char const* skin_window = "PLAYLIST";

class PanelSkin {
public:
    static constexpr platform::Size plain_size { 420, 300 };

    PanelSkin(); // the plain look

    // The skin the player applied at start: the folder the skin unpacker names, in the colour
    // theme the registry keeps.
    static PanelSkin installed();
    // The skin the player hands over after a skin or theme change.
    static PanelSkin from(skin::SkinDescription const&, int theme);

    bool skinned() const { return m_face.is_set(); }
    skin::SkinControlList const& controls() const { return *m_controls; }
    skin::WindowFace const& face() const { return m_face; }
    platform::Size size() const { return skinned() ? m_face.size() : plain_size; }
    platform::Rect list_area() const { return m_list_area; }
    skin::SkinTextStyle const& style() const { return m_style; }
    QFont const& font() const { return m_font; }

    // Paints the face; the plain look paints a flat background with the list framed.
    void paint_face(platform::DrawingSurface&) const;

private:
    void finish();

    std::unique_ptr<skin::SkinControlList> m_controls; // its address stays when the skin moves
    skin::WindowFace m_face;
    platform::Rect m_list_area;
    skin::SkinTextStyle m_style;
    QFont m_font;
};

} // namespace velmora::playlist
