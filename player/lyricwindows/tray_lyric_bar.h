#pragma once
// The tray lyric bar: a small skinned window from the skin's "MRQIX_LYRIC" with the transport
// and sync buttons, and in its text area ("TLYRIC_TEXT_INFO") the current lyric line followed by
// the next, in the fonts of "TRAY_LYRIC" and "TRAY_LYRIC_NEXT".
//
// Its buttons send the player's commands to the main window; Escape closes the lyric windows,
// the arrow keys seek. Beside the desktop lyric it runs its check timer: two seconds after the
// pointer has left it (and no menu of it is open) it hides.
//
// Everything runs on the main window's thread.

#include "common/profile.h"
#include "player/skin/skin_section_loader.h"
#include "player/skin/skinned_window.h"
#include "player/skin/toggle_pair.h"

#include <QColor>
#include <QFont>
#include <functional>
#include <optional>
#include <string>

namespace velmora::lyricwindows {

inline constexpr std::string_view tray_bar_position_section = "TRAY_LYRIC_POS";

struct TrayLyricBarParts {
    platform::WindowHandle player { 0 }; // the main window: the buttons' commands go there
    common::ProfileFile const* info { nullptr }; // the line fonts
    // True when the player is hidden: "MAIN" then shows it (7202), else hides it (5009).
    std::function<bool()> player_hidden;
    // The pointer on the screen; none when it cannot be known.
    std::function<std::optional<platform::Point>()> pointer;
    // The right button: the bar's menu at this screen point. While it is open the bar stays.
    std::function<void(platform::Point)> context_menu;
    // The bar was moved (by the user or by the lyric windows).
    std::function<void()> moved;
    // Other timers of the bar's window (the lyric windows keep theirs there).
    std::function<void(unsigned timer)> timer;
};

class TrayLyricBar {
public:
    static constexpr char const* class_name = "TrayLyricWnd";
    static constexpr char const* caption = "Velmora Lyric";
    static constexpr int misses_to_hide = 2;

    explicit TrayLyricBar(TrayLyricBarParts);

    // Reads "MRQIX_LYRIC" (at a skin change too): the new look replaces the old one whole and
    // the bar keeps its left and top; width is raised to the skin's minimum.
    std::expected<void, std::string> load(
        skin::SkinDescription const&, skin::SkinSectionLoader&, std::optional<int> width = std::nullopt);
    // "TRAY_LYRIC" and "TRAY_LYRIC_NEXT" again.
    void read_fonts();

    platform::WindowHandle handle() const { return m_window.handle(); }
    skin::SkinControlList& controls() { return m_window.controls(); }
    platform::Size minimum_size() const { return m_window.face().minimum_size(); }
    platform::Rect rect() const;
    void move_to(platform::Point top_left);
    void show(bool visible);
    bool visible() const;

    // PAUSE stands in PLAY's place while playing, PLAY otherwise.
    void show_playing(bool playing);

    // The current line and the next one (empty when there is none).
    void show_lines(std::string current, std::string next);
    std::string const& current_line() const { return m_current; }
    std::string const& next_line() const { return m_next; }
    // Where the lines are drawn ("TLYRIC_TEXT_INFO" at the bar's width); none without the area.
    std::optional<platform::Rect> text_box() const;

    // Shows the bar beside the desktop lyric (below it at its aligned edge) and starts the check
    // timer; a bar already counting misses stays where it is.
    void show_below(platform::Rect desk, int mode);
    // One tick of the check timer.
    void check();
    int misses() const { return m_misses; }
    bool menu_open() const { return m_menu_open; }

    // The command a button sends; 0 for a control that sends none.
    unsigned command_of(std::string_view control) const;

    void write_position(common::ProfileFile& info) const;

private:
    platform::LResult handle_message(platform::WindowHandle, unsigned message, platform::WParam, platform::LParam);
    void send(unsigned command) const;
    void paint_lines(platform::DrawingSurface&);
    void redraw_lines();
    bool pointer_over() const;

    struct LineFont {
        QFont font;
        QColor colour;
        std::optional<QColor> shadow;
    };
    static LineFont line_font(common::ProfileFile const&, std::string_view section);

    TrayLyricBarParts m_parts;
    skin::SkinnedWindow m_window;
    skin::TogglePair m_pair;
    bool m_playing { false };
    std::string m_current;
    std::string m_next;
    LineFont m_current_font;
    LineFont m_next_font;
    int m_misses { 0 };
    bool m_menu_open { false };
};

} // namespace velmora::lyricwindows
